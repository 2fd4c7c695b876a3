#pragma once

#include "Layers/TextureStrategy.h"

namespace Structure {
namespace Layers {
class TimedTextureLayer;
}
} // namespace Structure

namespace Orbiscan {
namespace Carto {

/*!
 * A series of pictures, one per time interval of a timed texture layer. Besides the picture for
 * the current time it preloads the next one in the direction time runs, so that crossing into
 * the next interval shows it at once.
 */
class TimedTexture : public TextureStrategy
{
    Q_OBJECT

public:
    //! No index: all bits set.
    static const uint noIndex = uint(-1);

    //! layer: not owned; it outlives the strategy (it belongs to the project).
    explicit TimedTexture(const Structure::Layers::TimedTextureLayer* layer);
    ~TimedTexture() override;

    QString getTexturePath(uint index) const override;
    void setLoadedTexture(uint index, const QPixmap& texture) override;

    uint getCurrentIndex() const { return currentIndex_; }
    uint getPreloadedIndex() const { return preloadedIndex_; }
    int getDirection() const { return direction_; }

protected slots:
    void slotUpdateTexture(MyTime updateTime) override;

private:
    QPixmap currentTexture_;
    QPixmap preloadedTexture_;
    int direction_ = 0;
    MyTime lastTime_ = MyTime::_origin__;
    uint currentIndex_ = noIndex;
    uint preloadedIndex_ = noIndex;
    const Structure::Layers::TimedTextureLayer* layer_;
};

} // namespace Carto
} // namespace Orbiscan
