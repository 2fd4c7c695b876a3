/*
 * Replacing the shared pointer neither deletes the old projection nor notifies anything.
 */
#include "Geometry/CurrentProjection.h"

namespace Orbiscan {
namespace Geometry {

Projection* currentProjection = nullptr;

void setCurrentProjection(Projection* projection)
{
    currentProjection = projection;
}

} // namespace Geometry
} // namespace Orbiscan
