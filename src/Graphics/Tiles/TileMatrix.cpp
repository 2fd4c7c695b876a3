#include "Graphics/Tiles/TileMatrix.h"

namespace Orbiscan {
namespace Graphics {

TileMatrix::~TileMatrix() = default;

} // namespace Graphics
} // namespace Orbiscan
