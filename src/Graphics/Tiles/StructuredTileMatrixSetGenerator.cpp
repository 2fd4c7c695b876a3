/*
 * Anchors the interface's virtual destructor, so generators can be deleted through it.
 */
#include "Graphics/Tiles/StructuredTileMatrixSetGenerator.h"

namespace Orbiscan {
namespace Graphics {

StructuredTileMatrixSetGenerator::~StructuredTileMatrixSetGenerator() = default;

} // namespace Graphics
} // namespace Orbiscan
