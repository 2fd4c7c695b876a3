/*
 * Copies the exposed part of the shared main buffer onto the view at the trace's opacity, then
 * clears the area used. The first paint finds the view, whose transform turns the footprints'
 * rectangle into buffer pixels for both the copy and the clearing. When footprints wrap, the side
 * copies are merged into the main buffer first, so that one copy shows them all. Each completed
 * paint sets the dirty flag that slotClearBuffer tests and resets.
 */
#include "Graphics/SensorTrace/SensorTraceItemOffscreenDelegate.h"

#include "Graphics/SensorTrace/OffscreenItem.h"

#include <MyException.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace Orbiscan {
namespace Graphics {

SensorTraceItemOffscreenDelegate::SensorTraceItemOffscreenDelegate(QGraphicsItem* trace, int opacityPercent)
    : SensorTracePaintingDelegate(trace, opacityPercent)
{
    // The exposed rectangle is needed exactly: only that part of the buffer is copied.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

bool SensorTraceItemOffscreenDelegate::addFootprint(PolygonItem*, const MyTime&, const QVector2D&)
{
    return false;
}

QRectF SensorTraceItemOffscreenDelegate::boundingRect() const
{
    // Computed each time: a footprint's rectangle widens when it reaches past the seam.
    QRectF r;
    for (const QGraphicsItem* child : childItems())
        r |= child->mapRectToParent(child->boundingRect());
    return r;
}

void SensorTraceItemOffscreenDelegate::prepareFootprintGeometryChange()
{
    // QGraphicsItem keeps this call protected, so a footprint cannot make it on its parent
    // directly. Without it the scene would go on using the old rectangle.
    prepareGeometryChange();
}

void SensorTraceItemOffscreenDelegate::setConstantOpacitySupported(bool supported)
{
    // Marking the answer as known keeps paint from replacing it with the engine's own.
    featureKnown_ = true;
    constantOpacity_ = supported;
}

QRect SensorTraceItemOffscreenDelegate::usedArea() const
{
    // Before the first paint there is no transform to work with, so the whole main buffer counts
    // as used.
    if (!view_)
        return OffscreenItem::buffer(OffscreenItem::MainBuffer).rect();
    const QTransform device = deviceTransform(view_->viewportTransform());
    // Rounded outwards, then one pixel more on each side: a span from 10.2 to 19.6 becomes 10 to
    // 20, then 9 to 21.
    return device.mapRect(boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
}

int SensorTraceItemOffscreenDelegate::sceneWidthInPixels() const
{
    if (!view_ || !scene())
        return 0;
    return int(std::floor(view_->viewportTransform().mapRect(scene()->sceneRect()).width()));
}

void SensorTraceItemOffscreenDelegate::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (scene())
        painter->setClipRect(mapRectFromScene(scene()->sceneRect()), Qt::ReplaceClip);

    if (!widget)
        return;
    // The guarded pointer turns null if the view is destroyed, and the next paint then looks it up
    // again.
    if (!view_) {
        auto* view = qobject_cast<QGraphicsView*>(widget->parent());
        if (!view)
            throw MyException(QStringLiteral("Invalid parent widget in %1").arg(QLatin1String(Q_FUNC_INFO)));
        view_ = view;
    }
    // Has to come before the exposed area is cut to the main buffer's rectangle, or an outdated
    // size would crop the copy.
    OffscreenItem::ensureBufferSize(widget->size());

    QPixmap& main = OffscreenItem::buffer(OffscreenItem::MainBuffer);
    const QTransform device = deviceTransform(view_->viewportTransform());
    const QRectF exposed = option ? option->exposedRect & boundingRect() : boundingRect();
    const QRect e = device.mapRect(exposed).toAlignedRect() & main.rect();

    QPainter& buffers = OffscreenItem::bufferPainter();
    if (!e.isEmpty()) {
        if (OffscreenItem::isWrapping()) {
            buffers.begin(&main);
            buffers.setCompositionMode(QPainter::CompositionMode_SourceOver);
            buffers.drawPixmap(e, OffscreenItem::buffer(OffscreenItem::RightCopyBuffer), e);
            buffers.drawPixmap(e, OffscreenItem::buffer(OffscreenItem::LeftCopyBuffer), e);
            buffers.end();
        }

        painter->save();
        // The rectangle is already in device pixels and serves as both source and target, so the
        // item's transform must not be applied again.
        painter->setWorldMatrixEnabled(false);
        if (!featureKnown_) {
            constantOpacity_ =
                painter->paintEngine() && painter->paintEngine()->hasFeature(QPaintEngine::ConstantOpacity);
            featureKnown_ = true;
        }
        if (constantOpacity_) {
            painter->setOpacity(opacity_ / 100.0);
        } else {
            // The engine cannot fade the copy, so the buffer itself is faded: DestinationIn
            // multiplies its pixels by the fill's alpha. At 50 percent that alpha is 127, and an
            // opaque pixel drops to 127.
            buffers.begin(&main);
            buffers.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            buffers.fillRect(e, QColor(0, 0, 0, int(opacity_ / 100.0 * 255)));
            buffers.end();
        }
        painter->drawPixmap(e, main, e);
        painter->restore();
    }

    // Takes in the whole used area, not just the exposed part, and runs even when nothing was
    // copied.
    OffscreenItem::clearBuffers(usedArea(), sceneWidthInPixels());
    OffscreenItem::setBuffersDirty(true);
}

void SensorTraceItemOffscreenDelegate::slotClearBuffer()
{
    if (!OffscreenItem::buffersDirty())
        return;
    OffscreenItem::clearBuffers(usedArea(), sceneWidthInPixels());
    OffscreenItem::setBuffersDirty(false);
}

} // namespace Graphics
} // namespace Orbiscan
