/*
 * Converts a body to its base classes here, where its complete type is known.
 */
#include "Layers/LayerOwner.h"

#include "Carto/Entities/Body.h"

namespace Orbiscan {
namespace Layers {

const CommonBody* layerOwnerDescription(const Carto::Body* owner)
{
    return owner;
}

QObject* layerOwnerObject(Carto::Body* owner)
{
    return owner;
}

} // namespace Layers
} // namespace Orbiscan
