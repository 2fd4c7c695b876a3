// The geometry holds the owners of its nodes as bare pointers; this is where a geometrical
// path reaches their geometry pass (declared in Geometry/OwnerGeometryPass.h).
#include "Geometry/OwnerGeometryPass.h"

#include "Carto/Updatable.h"

namespace Orbiscan {
namespace Geometry {

void runOwnerGeometryPass(Carto::Updatable* owner, const MyTime& time)
{
    owner->updateGeometry(time);
}

} // namespace Geometry
} // namespace Orbiscan
