#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CommonBody;
class CommonCluster;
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

namespace Structure {
namespace Layers {
class Layer;
}
namespace Visualizers {
class Visualizer;
}
} // namespace Structure

/*!
 * \brief Finds the named objects of a project by full name or kind. A light value, built on the
 * stack where needed. Objects come in the order of the tree (a part before its children);
 * every look-up answers null, or an empty list, on a miss or an object of another kind. A look-up
 * by full name asks the project's index (the first of several objects of one full name wins),
 * so its cost does not grow with the project; the lists walk the tree.
 */
class ProjectEntityHelper
{
public:
    //! \param project the project searched (not owned; may be null)
    explicit ProjectEntityHelper(CommonProject* project);

    /*!
     * \brief The object called \a fullName whose kind flag is in \a mask (a sum of
     * CommonNamedObject::WuxObjectTypeEnum_t flags).
     */
    CommonNamedObject* getNamedObjectByFullName(const QString& fullName, int mask) const;
    //! \brief A body of either kind (1 or 2).
    CommonBody* getBodyByFullName(const QString& fullName) const;
    CommonSatellite* getSatelliteByFullName(const QString& fullName) const;
    //! \brief A satellite sensor or a station sensor.
    CommonSensor* getAnySensorByFullName(const QString& fullName) const;
    CommonPOI* getPOIByFullName(const QString& fullName) const;
    CommonROI* getROIByFullName(const QString& fullName) const;
    CommonMaskPoint* getMaskPointByFullName(const QString& fullName) const;
    CommonMaskLine* getMaskLineByFullName(const QString& fullName) const;
    CommonMaskSurface* getMaskSurfaceByFullName(const QString& fullName) const;
    CommonCluster* getClusterByFullName(const QString& fullName) const;
    Structure::Layers::Layer* getLayerByFullName(const QString& fullName) const;
    Structure::Visualizers::Visualizer* getVisualizerByFullName(const QString& fullName) const;

    //! \brief Every object whose kind flag is in \a mask.
    QList<CommonNamedObject*> getProjectNamedObjectsList(int mask) const;
    //! \brief The full names of the objects whose kind flag is in \a mask.
    QStringList getProjectFullNameList(int mask) const;
    //! \brief The sensors of \a satellite's components (sub-components included), in order.
    QList<CommonSensorSatellite*> getChildSensorList(const CommonSatellite* satellite) const;

private:
    QList<CommonNamedObject*> allNamedObjects() const;
    template <typename T>
    T* findByFullName(const QString& fullName) const;

    CommonProject* project_;
};
