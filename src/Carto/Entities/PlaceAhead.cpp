#include "Carto/Entities/PlaceAhead.h"

#include "Carto/Updater.h"

namespace Orbiscan {
namespace Carto {

const Geometry::SceneCoord* PlaceAhead::at(const MyTime& at) const
{
    // Outside a pass nothing is placed ahead.
    const quint64 now = Updater::passNumber();
    return now != 0 && pass == now && instant == at ? &point : nullptr;
}

} // namespace Carto
} // namespace Orbiscan
