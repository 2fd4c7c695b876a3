/*
 * Draws four compass letters at the horizon of whichever view is being painted. A paint first
 * settles the view, then letters() projects altitude 0 at each azimuth into the scene and on into
 * viewport pixels, and the painter draws the results with its transform reset. Nothing is cached
 * between paints, so the letters follow changes of the projection or of the view.
 */
#include "Graphics/CardinalPoints.h"

#include "Geometry/Projection.h"
#include "Graphics/ViewGrid.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

namespace Orbiscan {
namespace Graphics {

namespace {

// Distance in pixels between the horizon and the letter.
constexpr int gap = 10;

} // namespace

CardinalPoints::CardinalPoints(Geometry::Projection* projection)
    : projection_(projection)
{
    setZValue(104);
    font_.setPixelSize(16);
}

CardinalPoints::~CardinalPoints() = default;

QVector<CardinalPoints::Letter> CardinalPoints::letters(const QGraphicsView* view) const
{
    const QFontMetrics metrics(font_);
    const auto horizonAt = [&](double azimuth) {
        return view->mapFromScene(projection_->project(Geometry::GeoCoord(0.0, azimuth)));
    };
    const auto size = [&](const QString& text) { return metrics.boundingRect(text).size(); };

    QVector<Letter> result;
    const QString n = QStringLiteral("N");
    const QPoint pn = horizonAt(0);
    // Text grows upwards from its baseline, so N adds its height to clear the gap: with the
    // horizon at y 100 and a box 12 high, the baseline is 122 and the top about 110. S needs only
    // the gap.
    result.append(Letter{n, QPoint(pn.x() - size(n).width() / 2, pn.y() + gap + size(n).height())});
    const QString e = QStringLiteral("E");
    const QPoint pe = horizonAt(90);
    result.append(Letter{e, QPoint(pe.x() - gap - size(e).width(), pe.y() + size(e).height() / 2)});
    const QString s = QStringLiteral("S");
    const QPoint ps = horizonAt(180);
    result.append(Letter{s, QPoint(ps.x() - size(s).width() / 2, ps.y() - gap)});
    const QString w = QStringLiteral("W");
    const QPoint pw = horizonAt(270);
    result.append(Letter{w, QPoint(pw.x() + gap, pw.y() + size(w).height() / 2)});
    return result;
}

QRectF CardinalPoints::boundingRect() const
{
    // The letters' places depend on the view, so the item claims the whole scene.
    return scene() ? scene()->sceneRect() : QRectF();
}

void CardinalPoints::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* widget)
{
    QGraphicsView* view = ViewGrid::viewToPaintIn(widget, &view_, Q_FUNC_INFO);
    // letters() uses both pointers unchecked.
    if (!view || !projection_)
        return;
    const QTransform saved = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->setFont(font_);
    painter->setPen(QPen(color_));
    for (const Letter& letter : letters(view))
        painter->drawText(letter.at, letter.text);
    painter->setWorldTransform(saved);
}

} // namespace Graphics
} // namespace Orbiscan
