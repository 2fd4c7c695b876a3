#include "Geometry/LinkVisibilityStrategy.h"

namespace Orbiscan {
namespace Geometry {

LinkVisibilityStrategy::~LinkVisibilityStrategy() = default;

} // namespace Geometry
} // namespace Orbiscan
