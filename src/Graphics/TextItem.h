#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QStaticText>
#include <QString>

namespace Orbiscan {
namespace Graphics {

/*
 * The name label of the map: a short text beside an anchor point, at a fixed pixel size whatever
 * the zoom. The item's position is the anchor; the text hangs below the anchor's height, on its
 * right at the margin, or on its left when it would run out of the view.
 *
 * The view is found at the first paint (the painting widget's parent) and kept while it exists;
 * once it is gone the next paint looks again. The setters do not ask for a repaint: the label shows
 * its new state at the view's next paint. The bounding rectangle is empty, so the label is never
 * found by hit tests.
 */
class TextItem : public QGraphicsItem
{
public:
    explicit TextItem(QGraphicsItem* parent = nullptr);
    TextItem(const QString& text, const QColor& color, int pointSize, int margin, QGraphicsItem* parent = nullptr);

    QString getText() const;
    void setText(const QString& text);

    QColor getColor() const;
    void setColor(const QColor& color);

    void setFont(const QFont& font);
    QFont getFont() const { return font_; }
    void setPointSize(int pointSize);

    //! Distance in pixels between the anchor and the near end of the text.
    void setMargin(int margin);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    //! A painter for imageAt, with what imageAt reads of its device once for many labels.
    struct PaintTarget
    {
        QPainter* painter = nullptr;
        QWidget* widget = nullptr;
        int dpiX = 0;
        int dpiY = 0;
        PaintTarget(QPainter* painter, QWidget* widget);
    };
    //! A label's picture, and what places it (imageAt).
    struct Picture
    {
        QImage image;
        //! The image's key; 0 when there is nothing to draw.
        qint64 key = 0;
        QSize size;
        //! The text's rectangle from its baseline origin, as paint measures it.
        QRect textRect;
        int margin = 0;
        //! What the text is drawn from above its baseline (0 for a text drawn from the baseline).
        qreal ascent = 0.0;
        //! Pixels around the text's rectangle in the image.
        int pad = 2;
        /*!
         * Where the image's top left goes on the device for the label at \a toDevice (its device
         * transform there), its side chosen from \a inView (its device transform in its view)
         * and that view's \a viewportWidth.
         */
        QPoint topLeftAt(const QTransform& toDevice, const QTransform& inView, int viewportWidth) const;
    };
    //! Counts the changes of what the label draws (text, colour, font, margin, place, visibility).
    int revision() const { return revision_; }

    /*!
     * The label as a picture of its own, for drawing it elsewhere than through paint (the
     * satellites' icon raster): the text rendered once per text, font, colour and resolution
     * into a transparent image, and in \a topLeft where that image goes on the painter's device,
     * the label being mapped to it by \a toDevice (its device transform there, a translation in
     * device pixels). The view is found and the side chosen as paint does, with the target's
     * painter's font and device; \a inView, when given, is the label's device transform in its
     * view (paint's, which the caller may know). The text lands on whole pixels: its rows as paint draws them, its columns
     * at most half a pixel from paint's (which places glyphs on quarters of a pixel).
     * A null image: nothing to draw (no view yet, no text). The image is the label's own, valid
     * until the label changes or goes.
     * \throws MyException as paint, for a widget whose parent is not a view
     */
    const Picture& imageAt(const PaintTarget& target, const QTransform& toDevice, const QTransform* inView,
                           QPoint* topLeft);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    /*!
     * Where a text of \a textRect (from its baseline origin) starts beside its anchor, \a margin
     * from it: on the right unless its right end, through \a toView, would pass \a viewportWidth.
     */
    static int startFor(const QRect& textRect, int margin, const QTransform& toView, int viewportWidth);
    //! Finds the view as paint does; false when there is none to paint in yet.
    bool findView(QWidget* widget);
    //! Measures and lays the text out for \a painter (its font set) unless done for its device.
    void measure(QPainter* painter);
    //! Where the text starts on the label's right or left: paint's x, from the view's width;
    //! \a inView, when given, is the label's device transform in its view.
    int startX(QWidget* widget, const QTransform* inView) const;
    //! Draws the text with its baseline origin at the painter's (0, 0).
    void drawText(QPainter* painter) const;
    // Guarded: a view that goes away is found anew at the next paint, never touched once deleted.
    QPointer<QGraphicsView> view_;
    int revision_ = 0;
    QString text_;
    QColor color_;
    QFont font_;
    int margin_ = 0;
    // The text's measure and layout in the font, kept from one paint to the next until the text,
    // the font or the resolution of the painted device changes.
    QRect textRect_;
    int measuredDpiX_ = 0;
    int measuredDpiY_ = 0;
    bool measured_ = false;
    // The text laid out once, drawn as it would be by drawText, while the device has the
    // framework's default resolution.
    QStaticText staticText_;
    qreal staticTextAscent_ = 0;
    bool staticTextUsable_ = false;
    // The label's picture (imageAt), with the colour and resolution it was made for; the text
    // and the font are those measured.
    Picture picture_;
    // Answered when there is nothing to draw.
    static const Picture noPicture_;
    QColor imageColor_;
    QPainter::RenderHints imageHints_;
    bool imageCurrent_ = false;

    static int defaultDpi(Qt::Orientation orientation);
};

} // namespace Graphics
} // namespace Orbiscan
