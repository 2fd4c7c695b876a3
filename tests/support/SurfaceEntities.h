#pragma once

// Fixtures for the tests of a body's surface entities (stations, links, points of interest and
// masks): a map shown in a real view, a project built in memory through the program's factory,
// small data files written to a temporary directory, and a station sensor that does what the
// stations and masks ask of their sensors, recording it.

#include "Carto/Entities/Body.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/MaskSwitches.h"
#include "Carto/Entities/StationSensorSettings.h"
#include "Carto/Factory.h"
#include "Carto/Updatable.h"
#include "Carto/Updater.h"
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProjectableFrame.h"
#include "Graphics/WorldScene.h"
#include "ThrowsAndTimes.h"

#include <CommonMaskLine.h>
#include <CommonMaskPoint.h>
#include <CommonMaskSurface.h>
#include <CommonProject.h>
#include <CommonSensorStation.h>
#include <MyException.h>
#include <MyTime.h>
#include <ProjectBuilder.h>

#include <QFile>
#include <QGraphicsView>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace SurfaceEntities {

using namespace Orbiscan;

//! The calls of every fake sensor, in order ("init Antenna", "copy Radar from Antenna").
inline QStringList& sensorLog()
{
    static QStringList log;
    return log;
}

/*!
 * A station sensor as far as the stations and masks reach it: hangs its masks below its
 * rotation, initialises them in the zenith view, answers the sensor-wide mask switches and takes
 * over the main sensor's contour settings.
 */
class FakeSensor : public CommonSensorStation,
                   public Carto::Updatable,
                   public Geometry::ProjectableFrame,
                   public Carto::MaskSwitches,
                   public Carto::StationSensorSettings
{
public:
    explicit FakeSensor(CommonProject* project)
        : MessageHandler(QString())
        , CommonSensor(project)
        , CommonSensorStation(project)
    {
    }

    void init(Graphics::Scene* scene, Carto::Updater* updater) override
    {
        sensorLog() << QStringLiteral("init %1").arg(getShortName());
        if (updater->getMode() != Carto::ZenithMode)
            return;
        initEach(getMaskPoints(), scene, updater);
        initEach(getMaskLines(), scene, updater);
        initEach(getMaskSurfaces(), scene, updater);
    }
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 0; }
    void setParentTransform(Geometry::Transform* parent) override
    {
        translation_.setParent(parent);
        parentTransform = parent;
        hangEach(getMaskPoints());
        hangEach(getMaskLines());
        hangEach(getMaskSurfaces());
    }
    bool isMasksVisible() const override { return masksVisible; }
    bool isMaskTextsVisible() const override { return maskTextsVisible; }
    void copyContourSettingsFrom(const CommonSensorStation& main) override
    {
        sensorLog() << QStringLiteral("copy %1 from %2").arg(getShortName(), main.getShortName());
        altitudeMode_ = main.altitudeMode_;
        fixedAltitude_ = main.fixedAltitude_;
        satellites_ = main.satellites_;
    }

    bool masksVisible = true;
    bool maskTextsVisible = true;
    Geometry::Transform* parentTransform = nullptr;

private:
    template <typename List>
    static void initEach(const List& list, Graphics::Scene* scene, Carto::Updater* updater)
    {
        for (auto* mask : list)
            if (auto* updatable = dynamic_cast<Carto::Updatable*>(mask))
                updatable->init(scene, updater);
    }
    template <typename List>
    void hangEach(const List& list)
    {
        for (auto* mask : list)
            if (auto* projectable = dynamic_cast<Geometry::Projectable*>(mask))
                projectable->setParentTransform(&rotation_);
    }
};

class SensorFactory : public Carto::Factory
{
public:
    CommonSensorStation* newSensorStation(CommonProject* project) override { return new FakeSensor(project); }
};

//! Data files written for one test, in the library's formats.
class DataFiles
{
public:
    //! A file of \a kind ("POI", "MASK") with \a comment and the data lines \a lines.
    QString write(const QString& name, const QString& kind, const QStringList& lines,
                  const QString& comment = QString())
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return QString();
        QTextStream out(&file);
        out.setCodec("UTF-8");
        out << "WUX_" << kind << "_VERS = 1.0\n";
        if (!comment.isEmpty())
            out << "META_START\nCOMMENT " << comment << "\nMETA_STOP\n";
        for (const QString& line : lines)
            out << line << "\n";
        return path;
    }
    QString missing() const { return dir_.filePath(QStringLiteral("missing.txt")); }

private:
    QTemporaryDir dir_;
};

/*!
 * A project built in memory, the view's projection in a world scene shown in a view, and the
 * updater of the view's mode. The surface view's projection is equirectangular, the zenith
 * view's azimuthal.
 */
struct Map
{
    SensorFactory factory;
    ProjectBuilder builder{&factory};
    std::unique_ptr<Geometry::Projection> projection;
    std::unique_ptr<Graphics::WorldScene> scene;
    QGraphicsView view;
    std::unique_ptr<Carto::Updater> updater;
    DataFiles files;

    explicit Map(Carto::UpdatableMode mode)
        : updater(new Carto::Updater(mode))
    {
        if (mode == Carto::ZenithMode)
            projection.reset(new Geometry::AzimuthalProjection());
        else
            projection.reset(new Geometry::EquirectangularProjection());
        scene.reset(new Graphics::WorldScene(projection.get()));
        Geometry::setCurrentProjection(projection.get());
        builder.setTimeSpan(at("2024-01-01T00:00:00"), at("2024-01-02T00:00:00"));
        view.setScene(scene.get());
        view.setFixedSize(400, 200);
    }
    ~Map()
    {
        // The entities go before the scene that holds their items, as the controller has it.
        delete builder.takeProject();
        updater.reset();
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }

    //! A body whose data are its own (customised ephemeris), at \a position.
    Carto::Body* body(const QString& name, double radius, const QVector3D& position = QVector3D())
    {
        CommonBody* body = builder.addBody(name, radius);
        body->setEphemerisMode(CommonBody::eEphemerisCustom);
        builder.setConstantPosition(body, position);
        return dynamic_cast<Carto::Body*>(body);
    }
    Carto::GroundStation* station(const QString& name, Carto::Body* on, double lat, double lon, double altMetres,
                                  const QString& mainSensor = QStringLiteral("Antenna"))
    {
        return dynamic_cast<Carto::GroundStation*>(builder.addGroundStation(name, on, lat, lon, altMetres, mainSensor));
    }
    static FakeSensor* mainSensor(Carto::GroundStation* station)
    {
        return dynamic_cast<FakeSensor*>(station->getMainSensor());
    }
    /*!
     * Hangs \a body (top level) and its entities, makes \a reference the zenith view's
     * reference once the tree is linked, and initialises the body.
     */
    void start(Carto::Body* body, Carto::GroundStation* reference = nullptr)
    {
        body->setParentTransform(nullptr);
        if (reference)
            reference->setReferenceMode(Carto::ZenithMode);
        body->init(scene.get(), updater.get());
    }
};

} // namespace SurfaceEntities
