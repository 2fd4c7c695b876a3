#include "Carto/SceneReference.h"

namespace Orbiscan {
namespace Carto {

SceneReference::~SceneReference() = default;

} // namespace Carto
} // namespace Orbiscan
