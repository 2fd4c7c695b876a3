#pragma once

class CommonBody;
class CommonCluster;
class CommonFactory;
class CommonGroundStation;
class CommonIcon;
class CommonMaskPoint;
class CommonPOI;
class CommonProject;
class CommonSatellite;
class CommonSensor;

/*!
 * \brief Gives a project the parts the program relies on and a project may leave out: every
 * body and satellite its icon, track style and visibility circle, every satellite its eclipse
 * circle and event manager, every station, point of interest, mask point and cluster its icon,
 * every sensor its display properties, every body, component and sensor a geometry with a position
 * and an orientation (a constant zero position and the identity attitude when the project gives
 * none), the project its star catalogue and event managers.
 * Parts already there are kept. Everything is created through the project's factory.
 */
class ProjectDefaults
{
public:
    //! \brief Completes \a project and every part of its tree.
    static void completeProject(CommonProject* project);
    static void completeBody(CommonBody* body);
    static void completeSatellite(CommonSatellite* satellite);
    static void completeGroundStation(CommonGroundStation* station);
    static void completePOI(CommonPOI* poi);
    static void completeMaskPoint(CommonMaskPoint* mask);
    static void completeCluster(CommonCluster* cluster);
    static void completeSensor(CommonSensor* sensor);

    //! \brief A new icon with one shape layer (ShapeIconLayer code \a shape) in white.
    static CommonIcon* newDefaultIcon(CommonProject* project, int shape);
    //! \brief The project's factory, or the library's own when the project has none.
    static CommonFactory* factoryOf(CommonProject* project);

    /*!
     * \brief \a part, which the factory's \a operation created.
     * \throws MyException when the factory created nothing (a derived factory's fault)
     */
    template <typename T>
    static T* checked(T* part, const char* operation)
    {
        if (!part)
            throwNoPart(operation);
        return part;
    }

private:
    [[noreturn]] static void throwNoPart(const char* operation);
};
