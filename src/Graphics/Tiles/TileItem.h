#pragma once

#include <QGraphicsPixmapItem>

namespace Orbiscan {
namespace Graphics {

/*!
 * The scene item of a loaded tile. Its item coordinates are the image's pixels. A tile that
 * reaches past the scene's right edge (or starts before its left edge, after a centre move)
 * is drawn in two pieces, the part outside wrapped round to the other edge.
 */
class TileItem : public QGraphicsPixmapItem
{
public:
    explicit TileItem(QGraphicsItem* parent = nullptr);
    ~TileItem() override;

    //! Pixels past the right edge (> 0), before the left edge (< 0), or 0.
    double getWrapOffset() const { return wrapOffset_; }
    void updateWrapOffset();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    double sceneWidth() const;

    double wrapOffset_ = 0.0;
};

} // namespace Graphics
} // namespace Orbiscan
