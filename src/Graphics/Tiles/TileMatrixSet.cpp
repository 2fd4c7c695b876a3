#include "Graphics/Tiles/TileMatrixSet.h"

namespace Orbiscan {
namespace Graphics {

TileMatrixSet::TileMatrixSet(QObject* parent)
    : QObject(parent)
{
}

TileMatrixSet::~TileMatrixSet() = default;

const uint TileMatrixSet::minimumTileSize = 16;
const uint TileMatrixSet::maximumTileSize = 4096;

} // namespace Graphics
} // namespace Orbiscan
