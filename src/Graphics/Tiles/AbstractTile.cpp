/*
 * Drives a tile through its states and owns its graphics item. display() shows that item, asks by
 * signal for the parent to stand in, or calls the subclass's load(), whose image comes back
 * through slotSetLoadedImage(). unload() drops the item again, so that a later display() starts a
 * new load.
 */
#include "Graphics/Tiles/AbstractTile.h"

#include "Graphics/Tiles/TileItem.h"
#include "Graphics/Tiles/TileManager.h"

#include <QPixmap>
#include <cmath>

namespace Orbiscan {
namespace Graphics {

float AbstractTile::memoryCostOf(uint tileSize)
{
    // 32 bits times 0.125 is 4 bytes a pixel: a 256-pixel tile costs 0.25 MiB, a 512-pixel one 1
    // MiB.
    return float(double(tileSize) * double(tileSize) * 32.0 * 0.125 / 1024.0 / 1024.0);
}

AbstractTile::AbstractTile(uint level, uint column, uint row, uint tileSize)
    : AbstractTile(QString::number(level), level, column, row, tileSize)
{
}

AbstractTile::AbstractTile(const QString& levelName, uint level, uint column, uint row, uint tileSize)
    : levelName_(levelName)
    , level_(level)
    , column_(column)
    , row_(row)
    , tileSize_(tileSize)
    , sceneSpan_(1.0 / std::ldexp(1.0, int(level)))
{
}

AbstractTile::~AbstractTile()
{
    delete item_;
}

void AbstractTile::cancelLoading()
{
}

float AbstractTile::getMemoryCost() const
{
    return memoryCostOf(tileSize_);
}

void AbstractTile::display(bool displayOnly, bool synchronous)
{
    if (state_ == UNAVAILABLE) {
        emit sigParentDisplayRequested(false);
        return;
    }
    if (state_ == LOADED) {
        item_->updateWrapOffset();
        item_->show();
        emit sigGraphicsItemIsVisible();
        return;
    }
    if (displayOnly || state_ == LOADING) {
        emit sigParentDisplayRequested(true);
        return;
    }
    // Only a NEW tile is tested, so a tile evicted to TO_LOAD loads again without a second
    // availability check.
    if (state_ == NEW && !isAvailable()) {
        emit sigParentDisplayRequested(false);
        state_ = UNAVAILABLE;
        return;
    }
    state_ = TO_LOAD;
    load(synchronous);
}

float AbstractTile::unload()
{
    if (state_ != LOADING && state_ != LOADED)
        return 0.0f;
    // The load ends before the item goes; an image arriving afterwards would make a new item.
    cancelLoading();
    delete item_;
    item_ = nullptr;
    state_ = TO_LOAD;
    return getMemoryCost();
}

void AbstractTile::slotSetLoadedImage(QImage image)
{
    // A second image for the same tile (a late web answer) goes into the item it has, so that
    // neither the old item leaks nor a pointer the manager holds to it dangles.
    if (!item_)
        item_ = new TileItem(nullptr);
    // Finer levels lie above coarser ones: level 0 gets 1, level 3 gets 4.
    item_->setZValue(double(level_) + 1.0);
    // Maps image pixels to scene units: a span of 0.125 over 256 pixels gives a scale of about
    // 0.000488.
    item_->setScale(tileSize_ > 0 ? sceneSpan_ / double(tileSize_) : 1.0);
    item_->setPixmap(QPixmap::fromImage(image));
    item_->hide();
    state_ = LOADED;
    emit sigGraphicsItemCreated();
}

void AbstractTile::slotUpdateItemPosition(TileManager* tileManager)
{
    if (state_ != LOADED || !item_ || !tileManager)
        return;
    item_->setPos(tileManager->getTileOrigin(qMakePair(column_, row_), level_));
}

} // namespace Graphics
} // namespace Orbiscan
