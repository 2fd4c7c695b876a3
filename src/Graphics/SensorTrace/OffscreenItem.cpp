/*
 * Draws items into three process-wide pixmaps instead of onto the view. paint() first grows the
 * buffers to the size needed, then draws the item at its place and, once the wrap flag is set, one
 * scene width to either side. boundingRect() sets that flag when an item crosses a scene edge, and
 * nothing here resets it. The items share one painter, so each use must end before the next
 * begins.
 */
#include "Graphics/SensorTrace/OffscreenItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace Orbiscan {
namespace Graphics {

namespace {

struct SharedState
{
    QPixmap buffers[3];
    QPainter painter;
    bool wrap = false;
    bool dirty = false;
};

SharedState& shared()
{
    // Made at first use and kept until the process ends, like the screens it is sized for.
    static SharedState* state = new SharedState;
    return *state;
}

// Two screens of 1920 x 1080 give 3840 x 1080: widths add up, the height is that of the tallest.
QSize screensSize()
{
    int width = 0;
    int height = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        width += screen->geometry().width();
        height = qMax(height, screen->geometry().height());
    }
    return QSize(width, height);
}

} // namespace

OffscreenItem::OffscreenItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    setFlag(QGraphicsItem::ItemStacksBehindParent);
}

QRectF OffscreenItem::boundingRect() const
{
    const QRectF r = itemRect();
    if (!scene())
        return r;
    const QRectF s = sceneTransform().inverted().mapRect(scene()->sceneRect());
    const qreal beyondRight = r.right() - s.right();
    if (beyondRight > 0) {
        shared().wrap = true;
        // With a scene from 0 to 360 and an item from 350 to 370, 10 stands out: the rectangle
        // runs from -10 to 370 and so covers both edges.
        return QRectF(-beyondRight, r.y(), s.width() + 2 * beyondRight, r.height());
    }
    const qreal beyondLeft = s.x() - r.x();
    if (beyondLeft > 0) {
        shared().wrap = true;
        return QRectF(-beyondLeft, r.y(), s.width() + 2 * beyondLeft, r.height());
    }
    return r;
}

void OffscreenItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* widget)
{
    if (!widget)
        return;
    auto* view = qobject_cast<QGraphicsView*>(widget->parent());
    if (!view)
        return;
    // The larger value counts in each dimension: an 800 x 600 widget painted on a 1000 x 500
    // device needs 1000 x 600.
    QSize needed = widget->size();
    if (painter && painter->device())
        needed = needed.expandedTo(QSize(painter->device()->width(), painter->device()->height()));
    ensureBufferSize(needed);

    const QTransform device = deviceTransform(view->viewportTransform());
    drawInto(MainBuffer, device, 0);
    if (shared().wrap && scene()) {
        // One scene width in viewport pixels.
        const int w = int(std::floor(view->viewportTransform().mapRect(scene()->sceneRect()).width()));
        drawInto(RightCopyBuffer, device, w);
        drawInto(LeftCopyBuffer, device, -w);
    }
}

void OffscreenItem::drawInto(Buffer which, const QTransform& deviceTransform, int shift)
{
    QPixmap& target = shared().buffers[which];
    QPainter& p = shared().painter;
    p.begin(&target);
    p.setWorldTransform(deviceTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Viewport and window have the same size, so this only moves the drawing by shift pixels after
    // the world transform, without scaling: with a shift of 900, pixel 10 lands at 910.
    p.setViewport(shift, 0, target.width(), target.height());
    p.setWindow(0, 0, target.width(), target.height());
    paintOffscreen(&p);
    p.end();
}

QPixmap& OffscreenItem::buffer(Buffer which)
{
    return shared().buffers[which];
}

QPainter& OffscreenItem::bufferPainter()
{
    return shared().painter;
}

QSize OffscreenItem::bufferSize()
{
    return shared().buffers[MainBuffer].size();
}

void OffscreenItem::ensureBufferSize(const QSize& size)
{
    SharedState& s = shared();
    const QSize old = s.buffers[MainBuffer].size();
    // Each dimension grows on its own: 3840 x 1080 asked for 1000 x 1200 becomes 3840 x 1200.
    QSize wanted = old.isEmpty() ? screensSize() : old;
    wanted = wanted.expandedTo(size);
    if (wanted == old)
        return;
    for (QPixmap& buffer : s.buffers) {
        QPixmap grown(wanted);
        // A new pixmap starts with undefined content, so it must be filled before the old image is
        // copied in.
        grown.fill(Qt::transparent);
        if (!buffer.isNull()) {
            // What is drawn but not yet laid onto the view survives the growth.
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawPixmap(0, 0, buffer);
        }
        buffer = grown;
    }
}

bool OffscreenItem::isWrapping()
{
    return shared().wrap;
}

bool OffscreenItem::buffersDirty()
{
    return shared().dirty;
}

void OffscreenItem::setBuffersDirty(bool dirty)
{
    shared().dirty = dirty;
}

void OffscreenItem::clearBuffers(const QRect& area, int sceneWidth)
{
    SharedState& s = shared();
    auto clear = [&s](QPixmap& target, const QRect& where) {
        // Clipping also makes the rectangle empty for a buffer not yet created, so the painter is
        // not started on a null pixmap.
        const QRect r = where & target.rect();
        if (r.isEmpty())
            return;
        s.painter.begin(&target);
        // Source mode replaces the pixels; under the default mode, painting with transparent would
        // leave them as they were.
        s.painter.setCompositionMode(QPainter::CompositionMode_Source);
        s.painter.fillRect(r, Qt::transparent);
        s.painter.end();
    };
    clear(s.buffers[MainBuffer], area);
    if (!s.wrap)
        return;
    // The copies hold the same footprints one scene width away: clear there too, or they would
    // come back where that part of the buffer is next laid down.
    clear(s.buffers[RightCopyBuffer], area);
    // With a scene width of 900, an area at x = 10 is also cleared at 910 here and at -890 in the
    // left copy, as far as these lie inside the buffer.
    clear(s.buffers[RightCopyBuffer], area.translated(sceneWidth, 0));
    clear(s.buffers[LeftCopyBuffer], area);
    clear(s.buffers[LeftCopyBuffer], area.translated(-sceneWidth, 0));
}

} // namespace Graphics
} // namespace Orbiscan
