/*
 * Works out which degree lines cross the viewport and draws them with their labels. The viewport's
 * corners go through the view and the projection to degrees, the degrees per pixel choose a
 * spacing, and the multiples of it in range go back through both to pixels. Meridians and
 * parallels do this separately, so their spacings may differ. Painting asks for both sets anew and
 * draws them with the painter's transform switched off.
 */
#include "Graphics/CylindricalViewGrid.h"

#include "Geometry/Projection.h"

#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Graphics {

namespace {

// Steps in degrees, coarse to fine; the final 0 ends the table.
constexpr double stepTable[] = {90, 30, 10, 5, 1, 0.25, 0.05, 0.01, 0.005, 0.001, 0.0005, 0.0001, 0};
constexpr double widestSpacingPixels = 150.0;
constexpr double epsilon = 1e-9;
// More lines than this only come from corners far off any map; the loop would hardly end.
constexpr double mostLines = 100000.0;

// An empty range passes: with 12 to 18 degrees in view and a step of 10, first is 20 and last is
// 10, so the caller's loop does not run. Ends that are infinite or not a number are refused.
bool isDrawableRange(double first, double last, double step)
{
    return std::isfinite(first) && std::isfinite(last) && (last - first) / step < mostLines;
}

QString degreeLabel(double value)
{
    // Repeated additions leave a residue where the value should be 0; "0°" is meant.
    if (std::abs(value) < epsilon)
        value = 0.0;
    return QString::number(value, 'g', 6) + QChar(0x00B0);
}

} // namespace

CylindricalViewGrid::CylindricalViewGrid(Geometry::Projection* projection)
    : ViewGrid(projection)
{
}

CylindricalViewGrid::~CylindricalViewGrid() = default;

CylindricalViewGrid::Step CylindricalViewGrid::chooseStep(double degreesPerPixel)
{
    int i = 1;
    double step = stepTable[i];
    while (step / degreesPerPixel > widestSpacingPixels) {
        step = stepTable[i + 1];
        // Zoomed in past the table, the finest step, 0.0001, stays however wide its spacing; i has
        // not moved on, so the major step is 0.0005.
        if (step < epsilon) {
            step = stepTable[i];
            break;
        }
        ++i;
    }
    return Step{step, stepTable[i - 1]};
}

bool CylindricalViewGrid::isMajor(double value, double major) const
{
    // A running sum can land just under a multiple as well as just over it: 29.9999999999 leaves a
    // remainder near 30, not near 0, hence the second test.
    const double r = std::fmod(std::abs(value), major);
    return r < epsilon || r + epsilon > major;
}

QVector<CylindricalViewGrid::GridLine> CylindricalViewGrid::meridians(const QGraphicsView* view,
                                                                      const QSize& size) const
{
    QVector<GridLine> lines;
    const QPointF tl = view->mapToScene(QPoint(0, 0));
    const QPointF br = view->mapToScene(QPoint(size.width(), size.height()));
    double lonTL = projection_->unproject(tl).y();
    double lonBR = projection_->unproject(br).y();
    // The zoom is read from the corners as they are, before they are kept to the map.
    const Step step = chooseStep(std::abs(lonBR - lonTL) / size.width());
    if (tl.x() < 0)
        lonTL = projection_->unproject(QPointF(0, 0)).y();
    if (br.x() > projection_->getWidth())
        lonBR = projection_->unproject(QPointF(projection_->getWidth(), 0)).y();

    const double lo = std::min(lonTL, lonBR);
    const double hi = std::max(lonTL, lonBR);
    // The first multiple strictly beyond the lower edge: from 12 to 47 degrees with a step of 10
    // the lines are 20, 30 and 40. A line exactly on the lower edge is left out, one on the upper
    // edge is kept.
    const double first = (std::floor(lo / step.step) + 1.0) * step.step;
    const double last = std::floor(hi / step.step) * step.step;
    if (!isDrawableRange(first, last, step.step))
        return lines;
    for (double v = first; v <= last; v += step.step) {
        const double x = projection_->project(Geometry::GeoCoord(0.0, v)).x();
        const QPoint top = view->mapFromScene(QPointF(x, tl.y()));
        const QPoint bottom = view->mapFromScene(QPointF(x, br.y()));
        // Brings the label into -180 up to but not including 180: 190 becomes -170, and 180
        // becomes -180.
        const double folded = v - 360.0 * std::floor((v + 180.0) / 360.0);
        lines.append(GridLine{QLine(top, bottom), isMajor(v, step.major), top + QPoint(4, 15), degreeLabel(folded)});
    }
    return lines;
}

QVector<CylindricalViewGrid::GridLine> CylindricalViewGrid::parallels(const QGraphicsView* view,
                                                                      const QSize& size) const
{
    QVector<GridLine> lines;
    const QPointF tl = view->mapToScene(QPoint(0, 0));
    const QPointF br = view->mapToScene(QPoint(size.width(), size.height()));
    double latTL = projection_->unproject(tl).x();
    double latBR = projection_->unproject(br).x();
    // Counts on latitude falling down the scene, so that the top corner gives the upper end of the
    // range.
    const Step step = chooseStep((latTL - latBR) / size.height());
    if (tl.y() < 0)
        latTL = projection_->unproject(QPointF(0, 0)).x();
    if (br.y() > projection_->getHeight())
        latBR = projection_->unproject(QPointF(0, projection_->getHeight())).x();

    const double first = (std::floor(latBR / step.step) + 1.0) * step.step;
    const double last = std::floor(latTL / step.step) * step.step;
    if (!isDrawableRange(first, last, step.step))
        return lines;
    for (double v = first; v <= last; v += step.step) {
        const double y = projection_->project(Geometry::GeoCoord(v, 0.0)).y();
        const QPoint left = view->mapFromScene(QPointF(tl.x(), y));
        const QPoint right = view->mapFromScene(QPointF(br.x(), y));
        lines.append(GridLine{QLine(left, right), isMajor(v, step.major), left + QPoint(4, -4), degreeLabel(v)});
    }
    return lines;
}

void CylindricalViewGrid::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* widget)
{
    QGraphicsView* view = viewToPaintIn(widget, &view_, Q_FUNC_INFO);
    if (!view || !projection_)
        return;
    const QSize size = widget ? widget->size() : view->viewport()->size();
    const QVector<GridLine> lines = meridians(view, size) + parallels(view, size);

    // Lines and labels are already in viewport pixels; the painter's transform would move and
    // scale them a second time. It is put back after the loop.
    const QTransform saved = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const GridLine& line : lines) {
        const QPen& pen = line.major ? mainPen_ : lightPen_;
        painter->setPen(pen);
        const QLine& l = line.line;
        // Lines of a cylindrical map are upright or level: filled as one-pixel rectangles they
        // give the same pixels several times faster than the line rasteriser with a translucent pen.
        if (l.x1() == l.x2() || l.y1() == l.y2())
            painter->fillRect(QRect(QPoint(std::min(l.x1(), l.x2()), std::min(l.y1(), l.y2())),
                                    QPoint(std::max(l.x1(), l.x2()), std::max(l.y1(), l.y2()))),
                              pen.color());
        else
            painter->drawLine(l);
        painter->drawText(line.labelAt, line.label);
    }
    painter->setWorldTransform(saved);
}

} // namespace Graphics
} // namespace Orbiscan
