/*
 * Turns a sensor's named points into icon items and places them in the scene. The rows are read
 * first, the items are built from them, and each refresh projects the stored pairs of values
 * again, so the rows must stay unchanged once the items exist.
 */
#include "Carto/Entities/MaskPoint.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/IconItem.h"

namespace Orbiscan {
namespace Carto {

MaskPoint::MaskPoint(CommonProject* project)
    : MessageHandler(QString())
    , CommonMaskPoint(project)
    , MaskBase(this)
{
}

MaskPoint::~MaskPoint() = default;

UpdateTrigger MaskPoint::getUpdateTrigger(UpdatableMode mode) const
{
    return (mode == SensorMode || mode == ZenithMode) ? TimeTrigger : ProjectionChangeTrigger;
}

void MaskPoint::loadFile()
{
    // Without a data file points_ stays empty, so createGraphics gets no rows and makes no items.
    if (CommonFileCcsds* file = getDataFile()) {
        points_ = NamedPoints::read(file);
    }
}

void MaskPoint::createGraphics(Graphics::Scene* scene)
{
    items_ = NamedPoints::createItems(scene, getIcon(), getShortName(), points_,
                                      QStringLiteral("<pre><center><b><font color=\"blue\">%1</font></b></center>"
                                                     "Elevation  : <b>%2°</b><br>Azimuth : <b>%3°</b></pre>"),
                                      true);
}

void MaskPoint::refreshGraphics()
{
    if (!Geometry::currentProjection) {
        return;
    }
    // Row i and item i belong together because createItems returns one item per row in the same
    // order. Reordering either list would put labels on the wrong places.
    for (int i = 0; i < points_.size() && i < items_.size(); ++i) {
        items_[i]->setPos(
            Geometry::currentProjection->project(Geometry::GeoCoord(points_[i].first, points_[i].second)));
    }
}

void MaskPoint::showItems(bool shown)
{
    for (Graphics::IconItem* item : items_) {
        item->setVisible(shown);
    }
}

void MaskPoint::showLabels(bool shown)
{
    for (Graphics::IconItem* item : items_) {
        item->setTextVisible(shown);
    }
}

bool MaskPoint::refreshesWhenShown() const
{
    return true;
}

} // namespace Carto
} // namespace Orbiscan
