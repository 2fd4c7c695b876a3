#pragma once

#include <QList>
#include <QString>

namespace Orbiscan {
namespace Layers {

class GraphicLayer;

/*!
 * The name-unique stack of map layers that the world scene holds.
 *
 * Life of a layer in the stack: addLayer accepts it when no layer of the same name (compared
 * exactly) is there, and from then on the stack owns it; takeLayer hands it back to the caller;
 * otherwise the stack deletes it in its destructor. The stack order is the painting order of
 * background layers: a later layer is painted over an earlier one.
 *
 * Not copyable: two stacks must never own the same layers.
 */
class LayerStackManager
{
public:
    LayerStackManager() = default;
    virtual ~LayerStackManager();

    LayerStackManager(const LayerStackManager&) = delete;
    LayerStackManager& operator=(const LayerStackManager&) = delete;

    //! \throws LayerNotFoundException when no layer has that name
    virtual GraphicLayer* getLayer(const QString& name);
    /*!
     * Appends the layer, which the stack then owns. A null layer is ignored.
     * \throws DuplicateLayerException when a layer of the same name is in the stack; the stack
     * is unchanged and the rejected layer stays the caller's
     */
    virtual void addLayer(GraphicLayer* layer);
    //! Removes the layer and hands it to the caller. \throws LayerNotFoundException
    virtual GraphicLayer* takeLayer(const QString& name);
    //! Swaps the layer with the next one; nothing for the last. \throws LayerNotFoundException
    virtual void moveLayerUp(const QString& name);
    //! Swaps the layer with the previous one; nothing for the first. \throws LayerNotFoundException
    virtual void moveLayerDown(const QString& name);
    //! The layers that can paint in the background, in stack order.
    virtual QList<GraphicLayer*> getBackgroundLayers();

    //! Index of the first layer of that name. \throws LayerNotFoundException
    int layerIndex(const QString& name);

private:
    QList<GraphicLayer*> layers_;
};

} // namespace Layers
} // namespace Orbiscan
