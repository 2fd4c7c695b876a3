#include "Graphics/TextItem.h"

#include <MyException.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace Orbiscan {
namespace Graphics {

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
    font_.setPointSize(pointSize);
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
}

QColor TextItem::getColor() const
{
    return color_;
}

void TextItem::setColor(const QColor& color)
{
    color_ = color;
}

void TextItem::setFont(const QFont& font)
{
    font_ = font;
    measured_ = false;
}

void TextItem::setPointSize(int pointSize)
{
    font_.setPointSize(pointSize);
    measured_ = false;
}

void TextItem::setMargin(int margin)
{
    margin_ = margin;
}

QRectF TextItem::boundingRect() const
{
    return QRectF(0, 0, 0, 0);
}

void TextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* widget)
{
    if (!view_) {
        if (!widget)
            return;
        auto* view = qobject_cast<QGraphicsView*>(widget->parent());
        if (!view)
            throw MyException(QStringLiteral("Invalid parent widget in %1").arg(QLatin1String(Q_FUNC_INFO)));
        view_ = view;
    }

    painter->setFont(font_);
    const QPaintDevice* device = painter->device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    if (!measured_ || dpiX != measuredDpiX_ || dpiY != measuredDpiY_) {
        textRect_ = painter->fontMetrics().boundingRect(text_);
        measuredDpiX_ = dpiX;
        measuredDpiY_ = dpiY;
        measured_ = true;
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
    const QRect r = textRect_;

    // Where the text's right end would fall in the viewport if it were drawn on the right.
    const QPoint end = deviceTransform(view_->viewportTransform()).map(QPoint(r.right(), r.bottom()));
    // A paint without a widget (rendering the scene elsewhere) measures against the view.
    const int viewportWidth = widget ? widget->width() : view_->viewport()->width();
    const int x = end.x() + margin_ > viewportWidth ? -r.width() - margin_ : margin_;

    painter->translate(x, r.height());
    painter->setPen(color_);
    if (staticTextUsable_)
        painter->drawStaticText(QPointF(0, -staticTextAscent_), staticText_);
    else
        painter->drawText(0, 0, text_);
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
