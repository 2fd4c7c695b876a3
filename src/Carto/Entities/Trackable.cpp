#include "Carto/Entities/Trackable.h"

namespace Orbiscan {
namespace Carto {

Trackable::~Trackable() = default;

} // namespace Carto
} // namespace Orbiscan
