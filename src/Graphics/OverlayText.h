#pragma once

#include <QGraphicsTextItem>
#include <QPoint>

class QGraphicsView;

namespace Orbiscan {
namespace Graphics {

/*
 * The text the view keeps at a fixed place of its window (the broker's flash messages). Its place
 * is held in viewport pixels: before each paint the view moves the item to the scene point under
 * that place, so zooming and panning leave it where it is. The user may drag it; the place where it
 * is dropped becomes its new place. The view is not owned and must outlive the item.
 */
class OverlayText : public QGraphicsTextItem
{
    Q_OBJECT

public:
    //! Red text, z 115, movable, drawn at the view's pixel size, at (10, 100) of the viewport.
    explicit OverlayText(QGraphicsView* view);
    ~OverlayText() override;

    //! Where the text sits, in viewport coordinates.
    QPoint getViewPosition() const;

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QGraphicsView* view_;
    QPoint viewPosition_ = QPoint(10, 100);
};

} // namespace Graphics
} // namespace Orbiscan
