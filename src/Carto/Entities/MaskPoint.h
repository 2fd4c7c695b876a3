#pragma once

#include "Carto/Entities/MaskBase.h"
#include "Carto/Entities/NamedPoints.h"

#include <CommonMaskPoint.h>

#include <QList>
#include <QVector>

namespace Orbiscan {
namespace Graphics {
class IconItem;
}
namespace Carto {

/*!
 * A sensor's named points (elevation, azimuth, name), drawn with the mask's icon and labelled
 * like points of interest. A mask point without a data file has no points and no items.
 */
class MaskPoint : public CommonMaskPoint, public MaskBase
{
public:
    explicit MaskPoint(CommonProject* project);
    ~MaskPoint() override;

    //! Refreshed with the time in the sensor and zenith views, on projection changes elsewhere.
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;

    const QList<Graphics::IconItem*>& items() const { return items_; }

protected:
    void loadFile() override;
    void createGraphics(Graphics::Scene* scene) override;
    void refreshGraphics() override;
    void showItems(bool shown) override;
    void showLabels(bool shown) override;
    bool refreshesWhenShown() const override;

private:
    QVector<NamedPoints::Row> points_;
    QList<Graphics::IconItem*> items_;
};

} // namespace Carto
} // namespace Orbiscan
