#include "Graphics/CentrableItem.h"

namespace Orbiscan {
namespace Graphics {

CentrableItem::~CentrableItem() = default;

} // namespace Graphics
} // namespace Orbiscan
