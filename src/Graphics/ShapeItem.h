#pragma once

#include "Graphics/TextItem.h"

#include <QColor>
#include <QGraphicsItemGroup>
#include <QList>
#include <QPen>
#include <QPolygonF>
#include <QString>

namespace Orbiscan {
namespace Graphics {

/*
 * Base of the map's areas and lines: a group of child shapes in scene coordinates with one name
 * label. The owner computes the scene polygons and hands them over whole; the derived item reuses
 * its child shapes from one update to the next and only creates or deletes children when the number
 * of polygons changes.
 *
 * Colours are stored as set. While the item is highlighted every colour is shown inverted
 * (255 minus each channel, alpha kept); unhighlighting shows the stored colours again.
 *
 * The bounding rectangle and the shape are computed by the derived item from the polygons it was
 * last given, never taken from the group: the group caches its children's rectangle only when
 * children join or leave it, so hit tests would go stale when children are reused in place.
 */
class ShapeItem : public QGraphicsItemGroup
{
public:
    explicit ShapeItem(QGraphicsItem* parent = nullptr);
    ~ShapeItem() override;

    virtual void clear() = 0;
    virtual void setPolygons(const QList<QPolygonF>& polygons) = 0;
    virtual QList<QPolygonF> getPolygons() const = 0;
    virtual void setColor(const QColor& color);

    //! The label shows the last "|"-separated part of the full name (empty parts count).
    virtual void setText(const QString& fullName);
    virtual void setTextColor(const QColor& color);
    virtual QColor getTextColor() const;
    virtual void setTextPointSize(int pointSize);
    virtual void setTextVisible(bool visible);

    virtual void setLineStyle(Qt::PenStyle style);
    virtual void setLineColor(const QColor& color);
    virtual QColor getLineColor() const;
    virtual void setOutlineVisible(bool visible);
    virtual void setLineWidth(float width) = 0;

    virtual void setFillColor(const QColor& color);
    virtual QColor getFillColor() const;
    virtual void setFillOpacity(int percent) = 0;
    virtual void setFillStyle(bool filled) = 0;

    void setHighlighted(bool highlighted);
    bool isHighlighted() const;
    QString getText() const;

protected:
    virtual void addChildShape(const QPolygonF& polygon) = 0;
    virtual void removeChildShape(QGraphicsItem* child) = 0;
    virtual void setPenStyle(Qt::PenStyle style);
    //! Gives every child shape the current pen.
    virtual void applyPen() = 0;

    //! The colour as it is shown: inverted while highlighted.
    QColor shownColor(const QColor& color) const;

    //! Takes a child out of the group and the scene, then deletes it.
    void destroyChild(QGraphicsItem* child);

    //! Hides the label for no polygons, else moves it to the centre of the first child shape.
    void placeLabel(const QList<QPolygonF>& polygons, const QGraphicsItem* firstChild);

    //! The smallest rectangle holding every point of the polygons; (0, 0, 0, 0) for none.
    static QRectF boundsOf(const QList<QPolygonF>& polygons);

    //! The outline pen of every child shape; its style is NoPen while the outline is hidden.
    QPen pen_;
    //! The line style the outline takes back when shown again.
    Qt::PenStyle lineStyle_ = Qt::SolidLine;

private:
    TextItem label_;
    bool highlighted_ = false;
    QColor textColor_;
    QColor lineColor_;
    QColor fillColor_;
};

} // namespace Graphics
} // namespace Orbiscan
