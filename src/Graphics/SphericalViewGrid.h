#pragma once

#include "Geometry/GeoCoord.h"
#include "Graphics/ViewGrid.h"

#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QVector>

#include <functional>

class QFontMetrics;

namespace Orbiscan {
namespace Graphics {

/*
 * The view grid of the sky view (points are elevation, azimuth): 36 half circles of azimuth from
 * the nadir through the horizon to the zenith, and 36 half circles of elevation that the projection
 * pairs into the circles of elevation -80 to 80, major every 30 degrees. Elevation labels run down
 * the azimuth nearest to the view centre in steps of 30 degrees, azimuth labels along the
 * elevation row -30, 0 or 30 nearest to it.
 */
class SphericalViewGrid : public ViewGrid
{
public:
    //! One grid curve in viewport pixels, in pieces cut where the projection breaks it.
    struct Curve
    {
        QVector<QPolygon> pieces;
        bool major;
    };

    //! One label: its baseline origin in viewport pixels, its text and the point it names.
    struct Label
    {
        QPoint at;
        QString text;
        Geometry::GeoCoord point;
    };

    //! A curve of the sky: the geographic point at parameter t of [0, 1].
    using GeoCurve = std::function<Geometry::GeoCoord(double t)>;

    //! One grid curve as the sky curve it follows.
    struct GridCurve
    {
        GeoCurve curve;
        bool major;
    };

    explicit SphericalViewGrid(Geometry::Projection* projection);
    ~SphericalViewGrid() override;

    //! The azimuth circles, then the elevation circles, on the sky.
    static QVector<GridCurve> gridCurves();
    //! The same curves as the next paint draws them.
    QVector<Curve> curves(const QGraphicsView* view) const;
    //! The elevation labels (ending at their point) for text measured by \a metrics.
    QVector<Label> elevationLabels(const QGraphicsView* view, const QFontMetrics& metrics) const;
    //! The azimuth labels (starting at their point).
    QVector<Label> azimuthLabels(const QGraphicsView* view) const;
    //! The labels the paint draws: the elevation labels, then the azimuth labels, each text at
    //! each place once.
    QVector<Label> drawnLabels(const QGraphicsView* view, const QFontMetrics& metrics) const;

    //! The curve sampled as the great-circle paths are (90 steps, refined), in viewport pixels.
    QVector<QPolygon> sampleCurve(const QGraphicsView* view, const GeoCurve& curve) const;
    //! Draws the sampled curve with \a pen; the paint draws every grid curve with it.
    void drawGreatCircles(QPainter* painter, const QGraphicsView* view, const GeoCurve& curve, const QPen& pen) const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    // The label column's azimuth and the label row's elevation for the present view centre.
    void labelColumnAndRow(double* azimuth, double* elevation) const;
};

} // namespace Graphics
} // namespace Orbiscan
