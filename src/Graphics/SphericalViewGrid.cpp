#include "Graphics/SphericalViewGrid.h"

#include "Geometry/PathGenerator.h"
#include "Geometry/Projection.h"

#include <QFontMetrics>
#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Graphics {

namespace {

constexpr double circleSpacing = 10.0;
constexpr double lastCircle = 359.999999999;
constexpr double stepFraction = 1.0 / 90.0;

bool isMajorCircle(int k)
{
    return k % 3 == 0;
}

QString integerDegrees(double value)
{
    return QString::number(std::lround(value)) + QChar(0x00B0);
}

} // namespace

SphericalViewGrid::SphericalViewGrid(Geometry::Projection* projection)
    : ViewGrid(projection)
{
}

SphericalViewGrid::~SphericalViewGrid() = default;

QVector<QPolygon> SphericalViewGrid::sampleCurve(const QGraphicsView* view, const GeoCurve& curve) const
{
    // Points pinned to the rim of the disc come as one-pixel pieces, often the same pixel many
    // times over; such repeats and repeated pixels within a piece add nothing to the drawing (a
    // polyline that stays on one pixel draws nothing).
    QVector<QPolygon> pieces;
    QPolygon current;
    const auto keepCurrent = [&]() {
        if (current.isEmpty())
            return;
        if (current.size() == 1)
            current.append(current.first());
        const bool repeatedDot =
            current.size() == 2 && current[0] == current[1] && !pieces.isEmpty() && pieces.last() == current;
        if (repeatedDot) {
            current.resize(0);
            return;
        }
        // Moved, not copied: clearing a shared polygon would copy it first.
        pieces.append(std::move(current));
        current = QPolygon();
    };
    const QTransform toViewport = view->viewportTransform();
    Geometry::PathGenerator generator([&](const QPointF& point, bool newPiece) {
        if (newPiece)
            keepCurrent();
        const QPoint pixel = toViewport.map(point).toPoint();
        if (current.isEmpty() || current.last() != pixel)
            current.append(pixel);
    });
    generator.setStep(stepFraction);
    generator.setMinStepCount(2);
    const Geometry::Projection* projection = projection_;
    generator.generateCurve([&](double t) { return projection->project(curve(t)); }, projection);
    keepCurrent();
    return pieces;
}

void SphericalViewGrid::drawGreatCircles(QPainter* painter, const QGraphicsView* view, const GeoCurve& curve,
                                         const QPen& pen) const
{
    painter->setPen(pen);
    for (const QPolygon& piece : sampleCurve(view, curve)) {
        // A piece of one pixel (the curve pinned to the rim) would draw nothing.
        if (piece.size() > 2 || piece[0] != piece[1])
            painter->drawPolyline(piece);
    }
}

QVector<SphericalViewGrid::GridCurve> SphericalViewGrid::gridCurves()
{
    QVector<GridCurve> result;
    for (int k = 0; circleSpacing * k < lastCircle; ++k) {
        const double r = circleSpacing * k;
        result.append(GridCurve{[r](double t) { return Geometry::GeoCoord(180.0 * t - 90.0, r); }, isMajorCircle(k)});
    }
    // Elevations past 90 lie beyond the zenith: two half circles make each whole circle.
    for (int k = 0; circleSpacing * k < lastCircle; ++k) {
        const double r = circleSpacing * k;
        result.append(GridCurve{[r](double t) { return Geometry::GeoCoord(r, 180.0 * t - 90.0); }, isMajorCircle(k)});
    }
    return result;
}

QVector<SphericalViewGrid::Curve> SphericalViewGrid::curves(const QGraphicsView* view) const
{
    QVector<Curve> result;
    for (const GridCurve& grid : gridCurves())
        result.append(Curve{sampleCurve(view, grid.curve), grid.major});
    return result;
}

void SphericalViewGrid::labelColumnAndRow(double* azimuth, double* elevation) const
{
    const Geometry::GeoCoord c = projection_->unproject(projection_->getCentre());
    *azimuth = 30.0 * std::round(c.y() / 30.0);
    *elevation = std::clamp(30.0 * std::round(c.x() / 30.0), -30.0, 30.0);
}

QVector<SphericalViewGrid::Label> SphericalViewGrid::elevationLabels(const QGraphicsView* view,
                                                                     const QFontMetrics& metrics) const
{
    double azimuth = 0.0;
    double elevation = 0.0;
    labelColumnAndRow(&azimuth, &elevation);
    QVector<Label> labels;
    for (int a = -180; a < 180; a += 10) {
        // The projection's own normal form of the point, past the zenith included.
        const Geometry::GeoCoord g = projection_->unproject(projection_->project(Geometry::GeoCoord(a, azimuth)));
        const QString text = integerDegrees(g.x());
        const QPoint p = view->mapFromScene(projection_->project(g));
        labels.append(Label{QPoint(p.x() - metrics.boundingRect(text).width(), p.y()), text, g});
    }
    return labels;
}

QVector<SphericalViewGrid::Label> SphericalViewGrid::azimuthLabels(const QGraphicsView* view) const
{
    double azimuth = 0.0;
    double elevation = 0.0;
    labelColumnAndRow(&azimuth, &elevation);
    QVector<Label> labels;
    for (int a = -180; a < 180; a += 10) {
        const Geometry::GeoCoord g = projection_->unproject(projection_->project(Geometry::GeoCoord(elevation, a)));
        labels.append(Label{view->mapFromScene(projection_->project(g)), integerDegrees(g.y()), g});
    }
    return labels;
}

QVector<SphericalViewGrid::Label> SphericalViewGrid::drawnLabels(const QGraphicsView* view,
                                                                 const QFontMetrics& metrics) const
{
    // A projection that pins what lies beyond its field to the rim gives every label there the
    // rim's text and place: one of them stands for all, instead of antialiased text drawn over
    // itself until it turns bold and blurred.
    QVector<Label> drawn;
    for (const QVector<Label>& labels : {elevationLabels(view, metrics), azimuthLabels(view)}) {
        for (const Label& label : labels) {
            const bool repeated = std::any_of(drawn.cbegin(), drawn.cend(), [&label](const Label& other) {
                return other.at == label.at && other.text == label.text;
            });
            if (!repeated)
                drawn.append(label);
        }
    }
    return drawn;
}

void SphericalViewGrid::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* widget)
{
    QGraphicsView* view = viewToPaintIn(widget, &view_, Q_FUNC_INFO);
    if (!view || !projection_)
        return;
    const QTransform saved = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const GridCurve& grid : gridCurves())
        drawGreatCircles(painter, view, grid.curve, grid.major ? mainPen_ : lightPen_);
    painter->setPen(mainPen_);
    for (const Label& label : drawnLabels(view, painter->fontMetrics()))
        painter->drawText(label.at, label.text);
    painter->setWorldTransform(saved);
}

} // namespace Graphics
} // namespace Orbiscan
