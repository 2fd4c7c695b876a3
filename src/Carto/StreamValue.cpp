#include "StreamValue.h"

namespace Orbiscan {
namespace Carto {

StreamValue::~StreamValue() = default;

} // namespace Carto
} // namespace Orbiscan
