#pragma once

#include <MyTime.h>

#include <QQuaternion>
#include <QString>
#include <QVariant>
#include <QVector3D>

class CommonBody;
class CommonComponent;
class CommonFactory;
class CommonGroundStation;
class CommonMaskLine;
class CommonMaskPoint;
class CommonMaskSurface;
class CommonNamedObject;
class CommonPOI;
class CommonProject;
class CommonROI;
class CommonSatellite;
class CommonSensor;
class CommonSensorSatellite;
class CommonSensorStation;

/*!
 * \brief Builds a project in memory, for tests that need a tree but no project file.
 *
 * Life of a builder: it creates the project through the factory given (the library's own when
 * none is given) with a sky, a sun ("Sun") and a star catalogue. Each add call creates one part
 * through the factory, attaches it and gives it the parts a loaded project would have (icon,
 * track style, circles, event manager, sensor properties). The builder deletes the project when
 * it is destroyed, unless takeProject() handed it over.
 *
 * \code
 * ProjectBuilder b;
 * CommonBody* earth = b.addBody("Earth", 6378.137);
 * CommonSatellite* sat = b.addSatellite("Sat", earth);            // "Earth|Sat", component "Bus"
 * CommonSensorSatellite* cam = b.addSatelliteSensor("Cam", b.mainComponent(sat));
 * CommonGroundStation* gs = b.addGroundStation("Kourou", earth, 5.2, -52.8, 10.0);
 * b.addPOI("Cities", earth, "cities.txt");
 * \endcode
 */
class ProjectBuilder
{
public:
    //! \param factory the factory to create parts with (not owned; must outlive the project)
    explicit ProjectBuilder(CommonFactory* factory = nullptr);
    ~ProjectBuilder();

    ProjectBuilder(const ProjectBuilder&) = delete;
    ProjectBuilder& operator=(const ProjectBuilder&) = delete;

    //! \brief The project being built (null after takeProject).
    CommonProject* project() const { return project_; }
    //! \brief Hands the project over to the caller.
    CommonProject* takeProject();

    //! \brief Sets the time span and the real-time flag.
    void setTimeSpan(const MyTime& start, const MyTime& end, bool realTime = false);
    /*!
     * \brief Adds a body of \a radiusKm under \a parent (a top-level body when null).
     */
    CommonBody* addBody(const QString& name, double radiusKm, CommonBody* parent = nullptr);
    //! \brief Adds a satellite orbiting \a body, with a main component named \a componentName.
    CommonSatellite* addSatellite(const QString& name, CommonBody* body,
                                  const QString& componentName = QStringLiteral("Bus"));
    //! \brief The satellite's main component.
    static CommonComponent* mainComponent(const CommonSatellite* satellite);
    //! \brief Adds a sub-component under \a parent.
    CommonComponent* addComponent(const QString& name, CommonComponent* parent);
    //! \brief Adds a sensor on \a component.
    CommonSensorSatellite* addSatelliteSensor(const QString& name, CommonComponent* component);
    /*!
     * \brief Adds a ground station on \a body at latitude and longitude (degrees) and altitude
     * (metres), with a main sensor named \a mainSensorName (none when empty).
     */
    CommonGroundStation* addGroundStation(const QString& name, CommonBody* body, double latDeg, double lonDeg,
                                          double altMetres, const QString& mainSensorName = QStringLiteral("Antenna"));
    //! \brief Adds a further sensor to \a station.
    CommonSensorStation* addStationSensor(const QString& name, CommonGroundStation* station);
    //! \brief Adds a point of interest on \a body with its data file \a file.
    CommonPOI* addPOI(const QString& name, CommonBody* body, const QString& file);
    /*!
     * \brief Adds a mask of \a sensor with its data file \a file (none when empty); a mask
     * point also gets a default icon.
     */
    CommonMaskSurface* addMaskSurface(const QString& name, CommonSensor* sensor, const QString& file);
    CommonMaskLine* addMaskLine(const QString& name, CommonSensor* sensor, const QString& file);
    CommonMaskPoint* addMaskPoint(const QString& name, CommonSensor* sensor, const QString& file);
    //! \brief Adds a region of interest on \a body with its coordinates file \a file.
    CommonROI* addROI(const QString& name, CommonBody* body, bool closed, const QString& file);
    /*!
     * \brief Gives \a entity (a body, a component or a sensor) a constant cartesian position:
     * km for a body (relative to its parent body), m for a component (unless its position-unit
     * flag is set) or a sensor.
     * \throws MyException when \a entity has no geometry (another kind of part)
     */
    void setConstantPosition(CommonNamedObject* entity, const QVector3D& position);
    /*!
     * \brief Gives \a entity (a body, a component or a sensor) a constant attitude: the
     * rotation of its frame into its parent's (orientation kind 1).
     * \throws MyException when \a entity has no geometry (another kind of part)
     */
    void setConstantOrientation(CommonNamedObject* entity, const QQuaternion& orientation);
    /*!
     * \brief Sets a property of application \a applicationId's initial state (the application
     * and its state are created when missing).
     */
    void setInitialStateProperty(int applicationId, const QString& name, const QVariant& value);

private:
    CommonFactory* factory_;
    CommonProject* project_;
};
