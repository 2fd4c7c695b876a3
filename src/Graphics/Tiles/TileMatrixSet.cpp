#include "Graphics/Tiles/TileMatrixSet.h"

namespace Orbiscan {
namespace Graphics {

TileMatrixSet::TileMatrixSet(QObject* parent)
    : QObject(parent)
{
}

TileMatrixSet::~TileMatrixSet() = default;

} // namespace Graphics
} // namespace Orbiscan
