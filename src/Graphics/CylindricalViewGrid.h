#pragma once

#include "Graphics/ViewGrid.h"

#include <QLine>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

namespace Orbiscan {
namespace Graphics {

/*
 * The view grid of the cylindrical maps: straight meridians across the whole height of the
 * viewport and parallels across its whole width, also beyond the map, each with its degree label.
 * The spacing follows the zoom: the finest step of the table whose lines lie at most 150 pixels
 * apart (30 degrees at the coarsest), with major lines at the next coarser step.
 */
class CylindricalViewGrid : public ViewGrid
{
public:
    struct Step
    {
        double step;
        double major;
    };

    //! One line in viewport pixels, with its label's baseline origin.
    struct GridLine
    {
        QLine line;
        bool major;
        QPoint labelAt;
        QString label;
    };

    explicit CylindricalViewGrid(Geometry::Projection* projection);
    ~CylindricalViewGrid() override;

    //! The step for a zoom of \a degreesPerPixel.
    static Step chooseStep(double degreesPerPixel);

    //! The meridians of \a view over a viewport of \a size, as the next paint draws them.
    QVector<GridLine> meridians(const QGraphicsView* view, const QSize& size) const;
    //! The parallels, likewise.
    QVector<GridLine> parallels(const QGraphicsView* view, const QSize& size) const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    bool isMajor(double value, double major) const;
};

} // namespace Graphics
} // namespace Orbiscan
