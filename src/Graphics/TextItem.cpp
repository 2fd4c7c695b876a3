#include "Graphics/TextItem.h"

#include <MyException.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <vector>

namespace Orbiscan {
namespace Graphics {

namespace {
// What the raster engine adds to a glyph's baseline before it rounds down to a row.
constexpr qreal aliasedRowDelta = 0.5 - 1.0 / 64.0;

// \a font at \a pointSize, shared with the labels of the same look made before: a
// constellation's satellites carry ten labels each, of a few looks. GUI thread.
QFont sharedFont(const QFont& font, int pointSize)
{
    QFont wanted = font;
    wanted.setPointSize(pointSize);
    static std::vector<QFont> fonts;
    for (const QFont& shared : fonts) {
        if (shared == wanted && shared.resolve() == wanted.resolve())
            return shared;
    }
    if (fonts.size() >= 16)
        fonts.erase(fonts.begin());
    fonts.push_back(wanted);
    return wanted;
}
} // namespace

TextItem::TextItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    staticText_.setTextFormat(Qt::PlainText);
}

TextItem::TextItem(const QString& text, const QColor& color, int pointSize, int margin, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , text_(text)
    , color_(color)
    , margin_(margin)
{
    font_ = sharedFont(font_, pointSize);
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    staticText_.setTextFormat(Qt::PlainText);
}

QString TextItem::getText() const
{
    return text_;
}

void TextItem::setText(const QString& text)
{
    text_ = text;
    measured_ = false;
    ++revision_;
}

QColor TextItem::getColor() const
{
    return color_;
}

void TextItem::setColor(const QColor& color)
{
    color_ = color;
    ++revision_;
}

void TextItem::setFont(const QFont& font)
{
    font_ = font;
    measured_ = false;
    ++revision_;
}

void TextItem::setPointSize(int pointSize)
{
    font_ = sharedFont(font_, pointSize);
    measured_ = false;
    ++revision_;
}

void TextItem::setMargin(int margin)
{
    margin_ = margin;
    ++revision_;
}

QVariant TextItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    ++revision_;
    return QGraphicsItem::itemChange(change, value);
}

QRectF TextItem::boundingRect() const
{
    return QRectF(0, 0, 0, 0);
}

void TextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* widget)
{
    if (!findView(widget))
        return;
    painter->setFont(font_);
    measure(painter);
    painter->translate(startX(widget, nullptr), textRect_.height());
    painter->setPen(color_);
    drawText(painter);
}

bool TextItem::findView(QWidget* widget)
{
    if (view_)
        return true;
    if (!widget)
        return false;
    auto* view = qobject_cast<QGraphicsView*>(widget->parent());
    // The text names the paint, whoever asks: the paint is the label's one road into a view.
    if (!view)
        throw MyException(QStringLiteral("Invalid parent widget in %1")
                              .arg(QStringLiteral("virtual void Orbiscan::Graphics::TextItem::paint(QPainter*, const "
                                                  "QStyleOptionGraphicsItem*, QWidget*)")));
    view_ = view;
    return true;
}

void TextItem::measure(QPainter* painter)
{
    const QPaintDevice* device = painter->device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    if (measured_ && dpiX == measuredDpiX_ && dpiY == measuredDpiY_)
        return;
    textRect_ = painter->fontMetrics().boundingRect(text_);
    measuredDpiX_ = dpiX;
    measuredDpiY_ = dpiY;
    measured_ = true;
    imageCurrent_ = false;
    // The text is laid out at the framework's default resolution: a font given in points is
    // scaled so that it takes there the pixel size it has on the device.
    const int defaultX = defaultDpi(Qt::Horizontal);
    const int defaultY = defaultDpi(Qt::Vertical);
    QFont layoutFont = font_;
    staticTextUsable_ = dpiX == defaultX && dpiY == defaultY;
    if (!staticTextUsable_ && font_.pixelSize() <= 0 && dpiX == dpiY && defaultX == defaultY && dpiY > 0) {
        layoutFont.setPointSizeF(font_.pointSizeF() * dpiY / defaultY);
        staticTextUsable_ = true;
    }
    if (staticTextUsable_) {
        staticText_.setText(text_);
        staticText_.prepare(QTransform(), layoutFont);
        // Drawn from its top left corner: one ascent above the baseline.
        staticTextAscent_ = QFontMetricsF(layoutFont).ascent();
    }
}

int TextItem::startFor(const QRect& textRect, int margin, const QTransform& toView, int viewportWidth)
{
    // Where the text's right end would fall in the viewport if it were drawn on the right.
    const QPoint end = toView.map(QPoint(textRect.right(), textRect.bottom()));
    return end.x() + margin > viewportWidth ? -textRect.width() - margin : margin;
}

int TextItem::startX(QWidget* widget, const QTransform* inView) const
{
    const QTransform toView = inView ? *inView : deviceTransform(view_->viewportTransform());
    // A paint without a widget (rendering the scene elsewhere) measures against the view.
    const int viewportWidth = widget ? widget->width() : view_->viewport()->width();
    return startFor(textRect_, margin_, toView, viewportWidth);
}

QPoint TextItem::Picture::topLeftAt(const QTransform& toDevice, const QTransform& inView, int viewportWidth) const
{
    // Where paint puts the text, as the engine places glyphs: it takes positions to its grid of
    // 64ths of a pixel, cutting towards zero, and draws glyph rows from the baseline plus just
    // under half a row, rounded down; the text drawn from its top left adds the ascent after
    // the cut. The rows come out as paint's; the columns go to the nearest whole pixel.
    const QPointF baseline =
        toDevice.map(QPointF(startFor(textRect, margin, inView, viewportWidth), textRect.height()));
    auto onGrid = [](qreal v) { return qreal(qint64(v * 64.0)) / 64.0; };
    const int row = int(std::floor(onGrid(baseline.y() - ascent) + ascent + aliasedRowDelta));
    const int column = int(std::floor(onGrid(baseline.x()) + 0.5));
    return QPoint(column, row) - QPoint(pad - textRect.left(), pad - textRect.top());
}

void TextItem::drawText(QPainter* painter) const
{
    if (staticTextUsable_)
        painter->drawStaticText(QPointF(0, -staticTextAscent_), staticText_);
    else
        painter->drawText(0, 0, text_);
}

const TextItem::Picture TextItem::noPicture_;

TextItem::PaintTarget::PaintTarget(QPainter* painter_, QWidget* widget_)
    : painter(painter_)
    , widget(widget_)
{
    const QPaintDevice* device = painter->device();
    dpiX = device ? device->logicalDpiX() : 0;
    dpiY = device ? device->logicalDpiY() : 0;
}

const TextItem::Picture& TextItem::imageAt(const PaintTarget& target, const QTransform& toDevice,
                                           const QTransform* inView, QPoint* topLeft)
{
    QPainter* painter = target.painter;
    QWidget* widget = target.widget;
    if (text_.isEmpty() || !findView(widget))
        return noPicture_;
    // Most paints find the picture made for this device: the painter's font is left alone.
    const bool current = measured_ && imageCurrent_ && imageColor_ == color_ && imageHints_ == painter->renderHints() &&
                         target.dpiX == measuredDpiX_ && target.dpiY == measuredDpiY_;
    // The ink's rectangle from the baseline, and a pixel more around it for the antialiased rim.
    const int pad = 2;
    if (!current) {
        const QFont painterFont = painter->font();
        painter->setFont(font_);
        measure(painter);
        const QRect& r = textRect_;
        QImage& image = picture_.image;
        image = QImage(r.width() + 2 * pad, r.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
        // The device's resolution, for a text drawn in the painter's font there.
        image.setDotsPerMeterX(qRound(target.dpiX / 0.0254));
        image.setDotsPerMeterY(qRound(target.dpiY / 0.0254));
        image.fill(Qt::transparent);
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(painter->renderHints());
        imagePainter.setFont(painter->font());
        imagePainter.setPen(color_);
        imagePainter.translate(pad - r.left(), pad - r.top());
        drawText(&imagePainter);
        imagePainter.end();
        picture_.key = image.cacheKey();
        picture_.size = image.size();
        imageColor_ = color_;
        imageHints_ = painter->renderHints();
        imageCurrent_ = true;
        painter->setFont(painterFont);
    }
    picture_.textRect = textRect_;
    picture_.margin = margin_;
    picture_.ascent = staticTextUsable_ ? staticTextAscent_ : 0.0;
    picture_.pad = pad;
    const QTransform toView = inView ? *inView : deviceTransform(view_->viewportTransform());
    *topLeft = picture_.topLeftAt(toDevice, toView, widget ? widget->width() : view_->viewport()->width());
    return picture_;
}

int TextItem::defaultDpi(Qt::Orientation orientation)
{
    // The resolution of the framework's own layouts: the primary screen's, or 96 when asked for.
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 100;
    return qRound(orientation == Qt::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
}

} // namespace Graphics
} // namespace Orbiscan
