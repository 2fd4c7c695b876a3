#pragma once

#include "Layers/LayerOwner.h"

#include <QString>

namespace Structure {
namespace Layers {
class Layer;
}
} // namespace Structure

namespace Orbiscan {
namespace Carto {
class TextureStrategy;
}
namespace Geometry {
class Projection;
}
namespace Layers {

class GraphicLayer;
class GraphicTextureLayer;
class GraphicTileMapLayer;

/*!
 * Turns a body's layer descriptions into displayed layers: texture layers for built-in, file
 * and timed textures, tile-map layers for local pyramids and web map services. Texture layers
 * follow the body's sigUpdateTexture(MyTime).
 */
class LayerFactory
{
public:
    //! For a body of the mission model.
    explicit LayerFactory(Carto::Body* owner)
        : LayerFactory(layerOwnerDescription(owner), layerOwnerObject(owner))
    {
    }
    /*!
     * description: the body in the project (its name and built-in texture choose the built-in
     * picture); signalSource: the object whose sigUpdateTexture(MyTime) drives texture layers,
     * or null.
     */
    LayerFactory(const CommonBody* description, QObject* signalSource);
    virtual ~LayerFactory();

    /*!
     * A new layer for a description, owned by the caller.
     * \throws UnknownLayerTypeException for an unknown type code
     * \throws InvalidTileMapException when a tile map cannot be made
     */
    GraphicLayer* createGraphicLayer(const Structure::Layers::Layer& layer) const;
    //! Takes over the strategy; the first texture starts loading at once (project start time).
    GraphicTextureLayer* createTextureLayer(const QString& name, Carto::TextureStrategy* strategy) const;
    GraphicTileMapLayer* createTileMapLayer(const QString& name, const QString& pathOrUrl,
                                            Geometry::Projection* projection) const;

private:
    const CommonBody* description_;
    QObject* signalSource_;
};

} // namespace Layers
} // namespace Orbiscan
