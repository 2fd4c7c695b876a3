/*
 * Computes the layout of a pyramid whose tiles halve in span at each level, starting from one tile
 * as high as the scene. initialize() must come first: it stores the scene from which later calls
 * read their size, and fills the map from resolution to level. The static helpers hold the
 * arithmetic and take the scene size as arguments, so the member functions and tileRectIn() share
 * the same formulas.
 */
#include "Graphics/Tiles/RegularTileMatrixSet.h"

#include <QGraphicsScene>
#include <cmath>

namespace Orbiscan {
namespace Graphics {

RegularTileMatrixSet::RegularTileMatrixSet(uint tileSize, uint levelCount, QObject* parent)
    : TileMatrixSet(parent)
    , tileSize_(tileSize)
    , levelCount_(levelCount)
{
}

RegularTileMatrixSet::~RegularTileMatrixSet() = default;

uint RegularTileMatrixSet::getLevelCount() const
{
    return levelCount_;
}

uint RegularTileMatrixSet::getTileSize(uint) const
{
    return tileSize_;
}

QPair<uint, uint> RegularTileMatrixSet::getMatrixSize(uint level) const
{
    const double rows = std::ldexp(1.0, int(level));
    const double h = sceneHeight();
    // Rounded up so that the last column covers the rest of the width: a 300 by 180 scene has 2
    // columns at level 0 and 7 at level 2. With no height, the matrix is square.
    const double columns = h > 0.0 ? std::ceil(rows * sceneWidth() / h) : rows;
    return qMakePair(uint(columns), uint(rows));
}

QString RegularTileMatrixSet::getLevelName(uint level) const
{
    return QString::number(level);
}

void RegularTileMatrixSet::initialize(QGraphicsScene* scene, Geometry::Projection* projection,
                                      QMap<float, uint>& resolutionToLevel)
{
    scene_ = scene;
    projection_ = projection;
    // Scene units per pixel at level 0, halved for each finer level: a height of 180 with
    // 256-pixel tiles gives 0.703125, then 0.3515625. It needs scene_ to be set already.
    float key = float(sceneHeight()) / float(tileSize_);
    resolutionToLevel[key] = 0;
    for (uint level = 1; level < levelCount_; ++level) {
        key *= 0.5f;
        resolutionToLevel[key] = level;
    }
    emit sigInitialized();
}

double RegularTileMatrixSet::spanIn(uint level, double sceneHeight)
{
    return sceneHeight / std::ldexp(1.0, int(level));
}

QPointF RegularTileMatrixSet::originIn(const QPair<uint, uint>& tile, uint level, double xOffset, double sceneWidth,
                                       double sceneHeight)
{
    const double span = spanIn(level, sceneHeight);
    // Only x wraps. In a 360 by 180 scene at level 2 the span is 45, so column 7 with an offset of
    // 90 goes from 405 to 45.
    return QPointF(std::fmod(tile.first * span + xOffset, sceneWidth), tile.second * span);
}

double RegularTileMatrixSet::getTileSpan(uint level) const
{
    return spanIn(level, sceneHeight());
}

QPointF RegularTileMatrixSet::getTileOrigin(const QPair<uint, uint>& tile, uint level, double xOffset) const
{
    return originIn(tile, level, xOffset, sceneWidth(), sceneHeight());
}

QPointF RegularTileMatrixSet::getTilePosition(const QPointF& point, uint level) const
{
    // The whole parts are the column and row, the fractions the place within the tile: with a span
    // of 45, (90, 60) gives (2, 1.33). No map offset is removed here.
    const double span = getTileSpan(level);
    return QPointF(point.x() / span, point.y() / span);
}

QPair<QPointF, QPointF> RegularTileMatrixSet::getTileRect(const QPair<uint, uint>& tile, uint level) const
{
    return tileRectIn(tile, level, sceneWidth(), sceneHeight());
}

QPair<QPointF, QPointF> RegularTileMatrixSet::tileRectIn(const QPair<uint, uint>& tile, uint level, double sceneWidth,
                                                         double sceneHeight)
{
    const QPointF topLeft = originIn(tile, level, 0.0, sceneWidth, sceneHeight);
    const double span = spanIn(level, sceneHeight);
    // The right edge is not clipped to the scene: at level 0 of a 300 by 180 scene, column 1 runs
    // from 180 to 360.
    return qMakePair(topLeft, topLeft + QPointF(span, span));
}

double RegularTileMatrixSet::sceneWidth() const
{
    return scene_ ? scene_->sceneRect().width() : 0.0;
}

double RegularTileMatrixSet::sceneHeight() const
{
    return scene_ ? scene_->sceneRect().height() : 0.0;
}

} // namespace Graphics
} // namespace Orbiscan
