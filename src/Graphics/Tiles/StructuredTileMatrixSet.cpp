/*
 * Keeps a list of per-level tile matrices and answers tile geometry queries from it, a level being
 * an index into that list. During initialize() the generator calls back addMatrix(), which sorts
 * each matrix in, and the resolution map is then filled. Queries by level make sense only after
 * that, and most of them expect a level below getLevelCount().
 */
#include "Graphics/Tiles/StructuredTileMatrixSet.h"

#include "Graphics/Tiles/StructuredTileMatrix.h"
#include "Graphics/Tiles/StructuredTileMatrixSetGenerator.h"

#include <QGraphicsScene>
#include <cmath>

namespace Orbiscan {
namespace Graphics {

StructuredTileMatrixSet::StructuredTileMatrixSet(StructuredTileMatrixSetGenerator* generator, QObject* parent)
    : TileMatrixSet(parent)
    , generator_(generator)
{
}

StructuredTileMatrixSet::~StructuredTileMatrixSet()
{
    qDeleteAll(matrices_);
}

uint StructuredTileMatrixSet::getLevelCount() const
{
    return uint(matrices_.size());
}

uint StructuredTileMatrixSet::getTileSize(uint level) const
{
    return matrices_.at(int(level))->getTileSize();
}

QPair<uint, uint> StructuredTileMatrixSet::getMatrixSize(uint level) const
{
    const StructuredTileMatrix* m = matrices_.at(int(level));
    return qMakePair(m->getMatrixWidth(), m->getMatrixHeight());
}

QString StructuredTileMatrixSet::getLevelName(uint level) const
{
    return matrices_.at(int(level))->getIdentifier();
}

void StructuredTileMatrixSet::initialize(QGraphicsScene* scene, Geometry::Projection* projection,
                                         QMap<float, uint>& resolutionToLevel)
{
    scene_ = scene;
    if (generator_)
        generator_->generate(scene, projection, this);
    // Runs after generation because each insertion may shift the levels behind it. Of matrices
    // whose resolutions are equal as float, the last level stays in the map.
    for (int i = 0; i < matrices_.size(); ++i)
        resolutionToLevel[float(matrices_.at(i)->getResolution())] = uint(i);
    // Emitted last: TileManager sizes its tile tables from getLevelCount() on this signal.
    emit sigInitialized();
}

QPointF StructuredTileMatrixSet::getTileOrigin(const QPair<uint, uint>& tile, uint level, double xOffset) const
{
    if (level >= uint(matrices_.size()))
        return QPointF(-1.0, -1.0);
    const StructuredTileMatrix* m = matrices_.at(int(level));
    const double span = m->getTileSpan();
    const double width = scene_ ? scene_->sceneRect().width() : 0.0;
    // Only x wraps round the scene: with width 360, span 90, corner -180 and offset 300, column 3
    // gives 390, hence 30. A negative sum stays negative, as fmod keeps its sign.
    return QPointF(std::fmod(tile.first * span + m->getTopLeftCorner().x() + xOffset, width),
                   tile.second * span + m->getTopLeftCorner().y());
}

QPointF StructuredTileMatrixSet::getTilePosition(const QPointF& point, uint level) const
{
    const StructuredTileMatrix* m = matrices_.at(int(level));
    const double span = m->getTileSpan();
    // Fractional and unclamped: corner -180, span 90 and x 45 give 2.5, inside column 2.
    return QPointF((point.x() - m->getTopLeftCorner().x()) / span, (point.y() - m->getTopLeftCorner().y()) / span);
}

double StructuredTileMatrixSet::getTileSpan(uint level) const
{
    return matrices_.at(int(level))->getTileSpan();
}

void StructuredTileMatrixSet::addMatrix(const QString& identifier, const QPointF& topLeftCorner, uint matrixWidth,
                                        uint matrixHeight, double resolution, uint tileSize, double tileSpan)
{
    auto* matrix =
        new StructuredTileMatrix(identifier, topLeftCorner, matrixWidth, matrixHeight, resolution, tileSize, tileSpan);
    int at = 0;
    // Searches from the finest for the last coarser matrix: adding 50 to 100, 50, 10 stops at 100
    // and inserts at 1. Without a coarser one, it goes first.
    for (int i = matrices_.size() - 1; i >= 0; --i) {
        if (matrices_.at(i)->getResolution() > resolution) {
            at = i + 1;
            break;
        }
    }
    matrices_.insert(at, matrix);
}

const StructuredTileMatrix* StructuredTileMatrixSet::getMatrix(uint level) const
{
    return level < uint(matrices_.size()) ? matrices_.at(int(level)) : nullptr;
}

} // namespace Graphics
} // namespace Orbiscan
