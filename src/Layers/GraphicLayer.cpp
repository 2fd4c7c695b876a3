#include "Layers/GraphicLayer.h"

namespace Orbiscan {
namespace Layers {

GraphicLayer::~GraphicLayer() = default;

} // namespace Layers
} // namespace Orbiscan
