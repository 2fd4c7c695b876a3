/*
 * Keeps the layers in a list of owning pointers and reaches them by name through layerIndex, whose
 * exception passes to the caller before the list is touched. Names stay unique because addLayer
 * searches the whole list before it appends.
 */
#include "Layers/LayerStackManager.h"

#include "Layers/DuplicateLayerException.h"
#include "Layers/GraphicLayer.h"
#include "Layers/LayerNotFoundException.h"

#include <QObject>

namespace Orbiscan {
namespace Layers {

LayerStackManager::~LayerStackManager()
{
    qDeleteAll(layers_);
}

GraphicLayer* LayerStackManager::getLayer(const QString& name)
{
    return layers_.at(layerIndex(name));
}

void LayerStackManager::addLayer(GraphicLayer* layer)
{
    if (!layer) {
        return;
    }
    const QString name = layer->getName();
    for (GraphicLayer* present : qAsConst(layers_)) {
        if (present->getName() == name) {
            throw DuplicateLayerException(QObject::tr("A layer named \"%1\" is alread present.").arg(name));
        }
    }
    layers_.append(layer);
}

GraphicLayer* LayerStackManager::takeLayer(const QString& name)
{
    return layers_.takeAt(layerIndex(name));
}

void LayerStackManager::moveLayerUp(const QString& name)
{
    const int index = layerIndex(name);
    // In a stack A, B, C, moving A up gives B, A, C; C at index 2 stays, as 2 + 1 is not below 3.
    if (index + 1 < layers_.size()) {
        layers_.swapItemsAt(index, index + 1);
    }
}

void LayerStackManager::moveLayerDown(const QString& name)
{
    const int index = layerIndex(name);
    if (index > 0) {
        layers_.swapItemsAt(index, index - 1);
    }
}

QList<GraphicLayer*> LayerStackManager::getBackgroundLayers()
{
    QList<GraphicLayer*> background;
    for (GraphicLayer* layer : qAsConst(layers_)) {
        // Render modes are bit flags, so a layer with further modes set still counts.
        if (layer->getRenderModes() & GraphicLayer::BackgroundRenderMode) {
            background.append(layer);
        }
    }
    return background;
}

// Throws rather than returning -1, so callers can use the index without a check.
int LayerStackManager::layerIndex(const QString& name)
{
    for (int i = 0; i < layers_.size(); ++i) {
        if (layers_.at(i)->getName() == name) {
            return i;
        }
    }
    throw LayerNotFoundException(QObject::tr("Layer not found at %1")
                                     .arg("int Orbiscan::Layers::LayerStackManager::layerIndex(const QString&)"));
}

} // namespace Layers
} // namespace Orbiscan
