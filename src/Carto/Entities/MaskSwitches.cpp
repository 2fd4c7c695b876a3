#include "Carto/Entities/MaskSwitches.h"

namespace Orbiscan {
namespace Carto {

MaskSwitches::~MaskSwitches() = default;

} // namespace Carto
} // namespace Orbiscan
