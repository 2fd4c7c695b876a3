#pragma once

#include "Carto/Entities/Body.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"
#include "Carto/Sensors/SensorSatellite.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/RootTransform.h"
#include "Graphics/WorldScene.h"

#include <CommonComponent.h>
#include <CommonLineStyle.h>
#include <CommonSatellite.h>
#include <CommonSensorProp.h>
#include <CommonSensorSatellite.h>
#include <MyTime.h>
#include <ProjectBuilder.h>

#include <QGraphicsView>
#include <QQuaternion>

#include <cmath>
#include <memory>

/*!
 * A spherical Earth that does not turn, hung under the project's root, on a map shown in a
 * view; satellites on the +x axis at a chosen altitude carry one sensor each, whose field of
 * view is placed by the direction of the Earth's centre in the sensor's section frame.
 */
struct SensorMap
{
    static constexpr double earthRadius = 6378.137;

    std::unique_ptr<Orbiscan::Geometry::Projection> projection;
    std::unique_ptr<Orbiscan::Graphics::WorldScene> scene;
    QGraphicsView view;
    Orbiscan::Carto::Updater updater;
    std::unique_ptr<Orbiscan::Carto::Factory> factory;
    ProjectBuilder builder;
    Orbiscan::Carto::Body* earth = nullptr;

    //! \param entities the factory of the project's parts (the program's when null); owned
    explicit SensorMap(Orbiscan::Carto::UpdatableMode mode = Orbiscan::Carto::SurfaceMode,
                       Orbiscan::Geometry::Projection* map = new Orbiscan::Geometry::EquirectangularProjection,
                       Orbiscan::Carto::Factory* entities = nullptr)
        : projection(map)
        , scene(new Orbiscan::Graphics::WorldScene(map))
        , updater(mode)
        , factory(entities ? entities : new Orbiscan::Carto::Factory)
        , builder(factory.get())
    {
        Orbiscan::Geometry::setCurrentProjection(map);
        builder.setTimeSpan(time(), time() + MyDuration(86400.0, MyDuration::SECOND));
        earth = dynamic_cast<Orbiscan::Carto::Body*>(builder.addBody(QStringLiteral("Earth"), earthRadius));
        earth->setEphemerisMode(CommonBody::eEphemerisCustom);
        builder.setConstantPosition(earth, QVector3D());
        // Hung before any reference links the top of the tree down to itself.
        earth->setParentTransform(ownProject()->getRootTransform());
        view.setScene(scene.get());
        view.setFixedSize(400, 200);
    }
    ~SensorMap()
    {
        Orbiscan::Geometry::setCurrentProjection(nullptr);
        Orbiscan::Geometry::setCurrentCoordSystem(nullptr);
    }
    SensorMap(const SensorMap&) = delete;
    SensorMap& operator=(const SensorMap&) = delete;

    static MyTime time() { return MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00")); }

    Orbiscan::Carto::Project* ownProject() const { return dynamic_cast<Orbiscan::Carto::Project*>(builder.project()); }

    /*!
     * The attitude that puts the Earth's centre at \a centre in the section frame (boresight
     * +x) for a satellite on the +x axis: the section frame is turned so that \a centre points
     * to -x, then back by the geometry pass's turn of the boresight onto +z.
     */
    static QQuaternion attitudeFor(const QVector3D& centre)
    {
        const QQuaternion section = QQuaternion::fromAxisAndAngle(0, 0, 1, 180) *
                                    QQuaternion::rotationTo(centre.normalized(), QVector3D(1, 0, 0));
        return section * QQuaternion::fromAxisAndAngle(0, 1, 0, 90);
    }

    //! A satellite at \a altitude km on the +x axis with a sensor of the given aperture.
    Orbiscan::Carto::SensorSatellite* addSensor(double altitude, const QVector3D& centre, int aperture,
                                                double halfAngle1Deg, double halfAngle2Deg,
                                                const QString& name = QStringLiteral("Sat"))
    {
        CommonSatellite* satellite = builder.addSatellite(name, earth);
        CommonComponent* bus = ProjectBuilder::mainComponent(satellite);
        builder.setConstantPosition(bus, QVector3D(float((earthRadius + altitude) * 1000.0), 0, 0));
        CommonSensorSatellite* created = builder.addSatelliteSensor(QStringLiteral("Cam"), bus);
        builder.setConstantPosition(created, QVector3D());
        builder.setConstantOrientation(created, attitudeFor(centre));
        CommonSensorProp* prop = created->getSensorProp();
        prop->setApertureType(aperture);
        prop->setHalfAngles(halfAngle1Deg * M_PI / 180.0, halfAngle2Deg * M_PI / 180.0);
        return dynamic_cast<Orbiscan::Carto::SensorSatellite*>(created);
    }

    //! Hangs the Earth under the project's root (the root itself in the surface view) and initialises it.
    void init()
    {
        if (updater.getMode() == Orbiscan::Carto::SurfaceMode)
            earth->setReferenceMode(Orbiscan::Carto::SurfaceMode);
        earth->setParentTransform(ownProject()->getRootTransform());
        earth->init(scene.get(), &updater);
    }

    void update(const MyTime& at = time()) { updater.update(at); }

    //! The sensor's position relative to the Earth's centre, as the last geometry pass left it.
    QVector3D origin(Orbiscan::Carto::SensorSatellite* sensor) const
    {
        Orbiscan::Geometry::GeometricalPath path(sensor->getRotation(), earth->getTransform());
        return path.getOrigin();
    }
};
