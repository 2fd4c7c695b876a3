/*
 * Holds one shared pointer, which is swapped without deleting the previous coordinate system.
 */
#include "Geometry/CurrentCoordSystem.h"

namespace Orbiscan {
namespace Geometry {

CoordSystem* currentCoordSystem = nullptr;

void setCurrentCoordSystem(CoordSystem* coordSystem)
{
    currentCoordSystem = coordSystem;
}

} // namespace Geometry
} // namespace Orbiscan
