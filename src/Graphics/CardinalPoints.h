#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVector>

class QGraphicsView;

namespace Orbiscan {
namespace Geometry {
class Projection;
}
namespace Graphics {

/*
 * The letters N, E, S and W of the zenith view, drawn in viewport pixels 10 pixels from the
 * horizon at azimuths 0, 90, 180 and 270: N below its point, S above, E to the left, W to the
 * right. The zenith view shows north at the top and east to the right, so each letter sits
 * inside the horizon circle. The view is found as the view grids find it; the projection is not
 * owned.
 */
class CardinalPoints : public QGraphicsItem
{
public:
    //! One letter and its baseline origin in viewport pixels.
    struct Letter
    {
        QString text;
        QPoint at;
    };

    //! White, z 104, font of pixel size 16.
    explicit CardinalPoints(Geometry::Projection* projection);
    ~CardinalPoints() override;

    QColor getColor() const { return color_; }
    QFont getFont() const { return font_; }

    //! N, E, S, W as the next paint draws them in \a view.
    QVector<Letter> letters(const QGraphicsView* view) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPointer<QGraphicsView> view_;
    QColor color_ = Qt::white;
    QFont font_;
    Geometry::Projection* projection_;
};

} // namespace Graphics
} // namespace Orbiscan
