#pragma once

// The map of the track tests: a 2 by 1 equirectangular scene shown in a 400 by 200 view, the
// unit sphere as coordinate system, and an entity that runs east along the equator at a set
// rate, so that the time of every sampled point can be read off its longitude; and the exact
// comparison of two tracks' pieces.

#include "Carto/Entities/Track.h"
#include "Carto/Updatable.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/WorldScene.h"

#include <CommonLineStyle.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QFrame>
#include <QGraphicsView>
#include <QList>
#include <QString>

#include <cmath>

namespace TrackFixtures {

using namespace Orbiscan;

inline MyTime epoch()
{
    return MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));
}

inline MyTime minutesAfterEpoch(double minutes)
{
    return epoch() + MyDuration(minutes * 60.0, MyDuration::SECOND);
}

//! On the equator at longitude startLongitude + degreesPerMinute * (minutes since the epoch).
class EquatorRunner : public Carto::Updatable, public Geometry::ProjectableFrame
{
public:
    void init(Graphics::Scene*, Carto::Updater*) override {}
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 1; }
    void updateGeometry(const MyTime& time) override
    {
        ++geometryPasses;
        const double minutes = (time - epoch()).toSeconds() / 60.0;
        const double longitude = (startLongitude + degreesPerMinute * minutes) * M_PI / 180.0;
        setPosition(QVector3D(float(std::cos(longitude)), float(std::sin(longitude)), 0.0f));
    }
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }

    double startLongitude = -150.0;
    double degreesPerMinute = 10.0;
    int geometryPasses = 0;
};

struct TrackMap
{
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem coords{1.0, 0.0, false};
    Graphics::WorldScene scene{&projection};
    QGraphicsView view;
    Geometry::RootTransform root;
    EquatorRunner runner;
    Carto::Updater updater{Carto::SurfaceMode};
    CommonLineStyle style{nullptr};

    TrackMap()
    {
        Geometry::setCurrentProjection(&projection);
        Geometry::setCurrentCoordSystem(&coords);
        runner.setParentTransform(&root);
        runner.setUpdatable(&runner);
        root.setAsRoot();
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(400, 200);
        view.scale(200, 200);
        view.centerOn(1.0, 0.5);
    }
    ~TrackMap()
    {
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }
    TrackMap(const TrackMap&) = delete;
    TrackMap& operator=(const TrackMap&) = delete;

    //! The scene x of a longitude on this map.
    static double sceneX(double longitude) { return (longitude + 180.0) / 180.0; }
};

/*!
 * Where two tracks' pieces first differ, or an empty text when they are the same: the same
 * instants, and the same points exactly (QPolygonF compares its points with a tolerance).
 */
inline QString firstDifference(const QList<Carto::Track::Piece>& actual, const QList<Carto::Track::Piece>& expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("%1 pieces instead of %2").arg(actual.size()).arg(expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Carto::Track::Piece& a = actual.at(i);
        const Carto::Track::Piece& e = expected.at(i);
        if (a.instants != e.instants)
            return QStringLiteral("piece %1: other instants").arg(i);
        if (a.points.size() != e.points.size())
            return QStringLiteral("piece %1: %2 points instead of %3").arg(i).arg(a.points.size()).arg(e.points.size());
        for (int k = 0; k < e.points.size(); ++k) {
            if (a.points.at(k).x() != e.points.at(k).x() || a.points.at(k).y() != e.points.at(k).y())
                return QStringLiteral("piece %1 point %2").arg(i).arg(k);
        }
    }
    return QString();
}

} // namespace TrackFixtures
