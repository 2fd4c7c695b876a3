/*
 * Follows the announced time with a current and a preloaded picture. slotUpdateTexture picks the
 * indexes and starts the background loads; setLoadedTexture later sorts each result by index into
 * the current or the preloaded slot and drops one that fits neither.
 */
#include "Layers/TimedTexture.h"

#include <TimedTextureLayer.h>

namespace Orbiscan {
namespace Carto {

TimedTexture::TimedTexture(const Structure::Layers::TimedTextureLayer* layer)
    : layer_(layer)
{
}

TimedTexture::~TimedTexture() = default;

QString TimedTexture::getTexturePath(uint index) const
{
    return layer_->getTexturePath(index);
}

void TimedTexture::slotUpdateTexture(MyTime updateTime)
{
    if (!updateTime.isValid())
        return;
    const uint index = layer_->getTextureIndex(updateTime);
    bool indexChanged = false;
    // Moving from picture 4 into a preloaded 5 shows 5 at once. If 5 is still decoding, the pixmap
    // is null, but currentIndex_ is already 5, so setLoadedTexture shows it on arrival.
    if (index == preloadedIndex_) {
        currentIndex_ = index;
        currentTexture_ = preloadedTexture_;
        preloadedIndex_ = noIndex;
        emit sigTextureLoaded(currentTexture_);
        indexChanged = true;
    } else if (index != currentIndex_) {
        currentIndex_ = index;
        loadTextureAsync(index);
        indexChanged = true;
    }

    bool firstUpdate = false;
    int direction;
    if (updateTime > lastTime_) {
        direction = 1;
    } else if (updateTime < lastTime_) {
        direction = -1;
    } else if (direction_ == 0) {
        direction = 1;
        firstUpdate = true;
    } else {
        // The same time announced again keeps the direction.
        direction = direction_;
    }

    // After a reversal the picture wanted next lies on the other side, so the preload is chosen
    // anew even within one interval.
    if (indexChanged || direction != direction_ || firstUpdate) {
        const uint next =
            direction > 0 ? layer_->getNextTextureIndex(updateTime) : layer_->getPreviousTextureIndex(updateTime);
        if (next < layer_->getTextureCount()) {
            // The picture held for an older preload must not stand in for this one.
            if (next != preloadedIndex_)
                preloadedTexture_ = QPixmap();
            preloadedIndex_ = next;
            loadTextureAsync(next);
        }
    }
    direction_ = direction;
    lastTime_ = updateTime;
}

void TimedTexture::setLoadedTexture(uint index, const QPixmap& texture)
{
    if (texture.isNull())
        return;
    if (index == currentIndex_) {
        currentTexture_ = texture;
        emit sigTextureLoaded(texture);
    } else if (index == preloadedIndex_) {
        preloadedTexture_ = texture;
    }
}

} // namespace Carto
} // namespace Orbiscan
