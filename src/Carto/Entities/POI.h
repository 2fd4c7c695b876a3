#pragma once

#include "Carto/Updatable.h"
#include "Geometry/PartiallyVisible.h"
#include "Geometry/ProjectableSet.h"

#include <CommonPOI.h>

#include <QColor>
#include <QList>
#include <QString>
#include <QVector3D>

namespace Orbiscan {
namespace Graphics {
class IconItem;
}
namespace Carto {

class Body;

/*!
 * Named places on a body, read from the POI's data file and drawn as icons with labels,
 * hidden behind the body as the observer sees it.
 *
 * Life: created by the factory, hung under its body's frame, init once, then given the body's
 * observer. init ends in one of three states: inert (zenith view on the body of the reference
 * station: nothing read, drawn or registered), disabled (the file could not be read or there is
 * none: reported, no items, every later call does nothing) or active (hidden items, registered
 * for the graphics pass). The icons show once its own switch and the body's all-POI switch are
 * on; positions and the horizon test are only worked out while they are.
 */
class POI : public CommonPOI, public Updatable, public Geometry::ProjectableSet, public Geometry::PartiallyVisible
{
public:
    struct Point
    {
        double latitude = 0.0;
        double longitude = 0.0;
        QVector3D position;
        QString name;
        Graphics::IconItem* item = nullptr;
        bool visible = true;
    };

    explicit POI(CommonProject* project);
    ~POI() override;

    /*!
     * \throws MyException "POI is not attached to any body." before anything is read, "Invalid
     * UpdatableMode for POI" for a mode above the zenith view
     */
    void init(Graphics::Scene* scene, Updater* updater) override;
    void setParentTransform(Geometry::Transform* parent) override;
    //! \throws MyException "POI is not attached to any body." for an enabled POI without body
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    void updateGraphics(const MyTime& time) override;

    /*!
     * Kind 0: own icon switch; 1: own label switch; 2: the body's icon switch (\a bodyEnabled);
     * 3: the body's label switch, which also writes the own label switch. Others act as 0.
     */
    void setVisibility(int kind, bool enabled, bool bodyEnabled);
    //! Recolours the shape layers of the shared icon and gives every item the new picture.
    void setIconColor(const QColor& colour);

    bool isDisabled() const { return disabled_; }
    const QList<Point>& points() const { return points_; }

protected:
    Geometry::GeometricalPath* createVisibilityPath() override;

private:
    Body* body() const;
    void loadFile();
    void createGraphics(Graphics::Scene* scene);
    void refreshPositions();
    void refreshVisibility();

    QList<Point> points_;
    bool refreshPending_ = true;
    bool iconsSwitch_ = false;
    bool labelsSwitch_ = false;
    bool disabled_ = false;
    QList<Graphics::IconItem*> items_;
};

} // namespace Carto
} // namespace Orbiscan
