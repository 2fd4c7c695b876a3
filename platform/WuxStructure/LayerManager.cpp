/*
 * Keeps layers as child parts in the project tree, with no list of its own.
 */
#include "LayerManager.h"

#include "Layer.h"

namespace Structure {
namespace Layers {

LayerManager::LayerManager(CommonProject* project)
    : CommonProjectPart(project)
{
}

void LayerManager::addLayer(Layer* layer)
{
    // Null is ignored.
    if (layer)
        layer->setParentPart(this);
}

QList<Layer*> LayerManager::getLayers() const
{
    return childrenOfType<Layer>();
}

} // namespace Layers
} // namespace Structure
