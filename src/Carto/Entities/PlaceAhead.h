#pragma once

#include "Geometry/SceneCoord.h"

#include <MyTime.h>

#include <QtGlobal>

namespace Orbiscan {
namespace Carto {

/*!
 * A scene position worked out ahead, on a worker, for one pass of the updater and one instant
 * (FramePrefetch): the pass takes it instead of bringing the frames there. Written while the GUI
 * thread waits for the workers, read on the GUI thread.
 */
struct PlaceAhead
{
    MyTime instant;
    Geometry::SceneCoord point;
    //! The pass it was placed for (0: none).
    quint64 pass = 0;

    //! The point, when it was placed at \a at for the pass under way; null otherwise.
    const Geometry::SceneCoord* at(const MyTime& at) const;
};

} // namespace Carto
} // namespace Orbiscan
