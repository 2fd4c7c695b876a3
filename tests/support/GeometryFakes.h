#pragma once

// Small stand-ins for the tests of the geometrical tree: a projection that hands back what it
// is given, frames and point sets that hang where they are told, an updatable that counts its
// geometry passes, and one that runs what a test gives it in the updater's graphics pass.

#include "Carto/Updatable.h"
#include "Geometry/Projectable.h"
#include "Geometry/ProjectableCOG.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/ProjectableSet.h"
#include "Geometry/Projection.h"

#include <MyTime.h>

#include <QVector2D>

#include <functional>

namespace GeometryFakes {

using namespace Orbiscan;

//! Scene point = (latitude, longitude), so that a test reads the geographic values directly.
class EchoProjection : public Geometry::Projection
{
public:
    EchoProjection()
        : Geometry::Projection(QStringLiteral("Echo"), 2.0, 1.0)
    {
    }

    Geometry::SceneCoord project(const Geometry::GeoCoord& geo) const override { return geo; }
    Geometry::GeoCoord unproject(const Geometry::SceneCoord& scene) const override { return scene; }
    QVector2D sceneDirection(const Geometry::SceneCoord&, const Geometry::SceneCoord&) const override
    {
        return QVector2D();
    }
    bool cutSegment(const Geometry::SceneCoord&, const Geometry::SceneCoord&, Geometry::SceneCoord*,
                    Geometry::SceneCoord*, double*) const override
    {
        return false;
    }
    QList<QPolygonF> projectPolygon(const QVector<Geometry::GeoCoord>& ring, bool split, int poleSide) const override
    {
        lastSplit = split;
        lastPoleSide = poleSide;
        return {QPolygonF(ring)};
    }
    QList<QPolygonF> projectPolyline(const QVector<Geometry::GeoCoord>& path) const override
    {
        return {QPolygonF(path), QPolygonF()};
    }

    mutable bool lastSplit = false;
    mutable int lastPoleSide = -1;
};

class Frame : public Geometry::ProjectableFrame
{
public:
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
};

class COGFrame : public Geometry::ProjectableCOG
{
public:
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
};

class PointSet : public Geometry::ProjectableSet
{
public:
    void setParentTransform(Geometry::Transform* parent) override { parentTransform_ = parent; }
};

//! An entity whose geometry pass moves its frame to x = the time in days.
class MovingEntity : public Carto::Updatable
{
public:
    explicit MovingEntity(Geometry::ProjectableFrame* frame = nullptr)
        : frame_(frame)
    {
    }

    void init(Graphics::Scene*, Carto::Updater*) override {}
    void updateGeometry(const MyTime& time) override
    {
        ++passes;
        lastTime = time;
        if (frame_ != nullptr) {
            frame_->setPosition(QVector3D(float(time.toJD1950()), 0.0f, 0.0f));
        }
    }
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 3; }

    int passes = 0;
    MyTime lastTime;

private:
    Geometry::ProjectableFrame* frame_;
};

//! An updatable that keeps the empty default geometry pass.
class StillEntity : public Carto::Updatable
{
public:
    void init(Graphics::Scene*, Carto::Updater*) override {}
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override
    {
        return Carto::ProjectionChangeTrigger;
    }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 0; }
};

//! Runs \a work in its graphics pass, as a track brings its path to other instants there.
class GraphicsPassProbe : public Carto::Updatable
{
public:
    void init(Graphics::Scene*, Carto::Updater*) override {}
    void updateGraphics(const MyTime& time) override
    {
        if (work) {
            work(time);
        }
    }
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 2; }

    std::function<void(const MyTime&)> work;
};

} // namespace GeometryFakes
