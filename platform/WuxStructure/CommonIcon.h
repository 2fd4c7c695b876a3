#pragma once

#include "CommonProjectPart.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

class IconLayer;

/*!
 * \brief An icon: a picture made of layers painted in order and centred, how it is anchored on
 * its point (alignment code), and how its label looks.
 *
 * The picture is rendered on first request and cached; a change of a layer (a new colour) is
 * not seen until invalidate() is called.
 */
class CommonIcon : public CommonProjectPart
{
public:
    //! Alignment codes: where the anchor point sits on the picture.
    enum Alignment_t {
        eTopLeft = 0,
        eTop = 1,
        eTopRight = 2,
        eLeft = 3,
        eCenter = 4,
        eRight = 5,
        eBottomLeft = 6,
        eBottom = 7,
        eBottomRight = 8
    };

    explicit CommonIcon(CommonProject* project);

    //! \brief Attaches \a layer on top of the others.
    void addLayer(IconLayer* layer);
    QList<IconLayer*> getLayers() const;

    /*!
     * \brief The picture at \a size; an invalid size (-1, -1) gives the natural size (the
     * largest layer, or 16 x 16 pixels for an icon without sized layers); an empty size gives a
     * null image.
     */
    QImage getImage(const QSize& size = QSize(-1, -1)) const;
    //! \brief Drops the cached picture, so the next getImage renders again.
    void invalidate();

    int getAlignment() const { return alignment_; }
    void setAlignment(int code) { alignment_ = code; }
    QColor getTextColor() const { return textColor_; }
    void setTextColor(const QColor& color) { textColor_ = color; }
    int getTextPointSize() const { return textPointSize_; }
    void setTextPointSize(int points) { textPointSize_ = points; }
    /*!
     * \brief The colour of labels drawn next to the icon: the colour of its first shape layer
     * (so it follows a recoloured icon), else the colour set, else the text colour.
     */
    QColor getNiceColor() const;
    void setNiceColor(const QColor& color) { niceColor_ = color; }

private:
    int alignment_ = eCenter;
    QColor textColor_{Qt::white};
    int textPointSize_ = 8;
    QColor niceColor_;
    mutable QImage cache_;
    mutable QSize cacheSize_;
};
