#pragma once

#include <QGraphicsObject>
#include <QPixmap>
#include <QRect>
#include <QSize>

class QPainter;

namespace Orbiscan {
namespace Graphics {

/*
 * An item that draws itself into the shared off-screen buffers instead of onto the screen, so
 * that the footprints of one trace pile up in one image and the trace's delegate can lay that
 * image onto the view with one even translucency.
 *
 * The buffers (main, right copy, left copy) and their painter are process-wide: they are made at
 * first use as large as all screens side by side, grown (never shrunk) when a larger viewport is
 * painted, and kept until the process ends. Once an item has reached beyond the left or right
 * edge of the scene, the wrap flag stays set and every item is drawn a second and third time, one
 * scene width to the right and to the left, into the copy buffers.
 *
 * The item stacks behind its parent: the children have drawn into the buffers by the time their
 * delegate paints them onto the view and clears what they used.
 */
class OffscreenItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum Buffer { MainBuffer = 0, RightCopyBuffer = 1, LeftCopyBuffer = 2 };

    explicit OffscreenItem(QGraphicsItem* parent);

    //! The item's own rectangle, widened to the whole scene width once it reaches past an edge.
    QRectF boundingRect() const override;
    //! Draws into the buffers, nothing on \a painter; nothing unless \a widget belongs to a view.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    //! The actual drawing, in item coordinates.
    virtual void paintOffscreen(QPainter* painter) = 0;
    //! The item's own rectangle in its coordinates.
    virtual QRectF itemRect() const = 0;

    // The shared off-screen state.
    static QPixmap& buffer(Buffer which);
    static QPainter& bufferPainter();
    static QSize bufferSize();
    //! Makes the buffers at least \a size (and at first use as large as the screens).
    static void ensureBufferSize(const QSize& size);
    static bool isWrapping();
    static bool buffersDirty();
    static void setBuffersDirty(bool dirty);
    /*!
     * Fills \a area (pixels) with transparent in the main buffer and, when wrapping, in the
     * copies, there and one \a sceneWidth (pixels) away, where the copies were drawn.
     */
    static void clearBuffers(const QRect& area, int sceneWidth);

private:
    void drawInto(Buffer which, const QTransform& deviceTransform, int shift);
};

} // namespace Graphics
} // namespace Orbiscan
