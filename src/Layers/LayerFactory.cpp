/*
 * Builds the displayed layer for a layer description, choosing by its type code between a texture
 * layer with a strategy for its picture and a tile-map layer. createGraphicLayer works out the
 * path, URL or strategy and leaves construction to the two other create methods. A texture layer
 * is connected to the signal source and then given a first update by hand, so it starts loading
 * without waiting for a signal. The description must be of the class its type code names, because
 * the casts to the subclasses are static.
 */
#include "Layers/LayerFactory.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Layers/FixedTexture.h"
#include "Layers/GraphicTextureLayer.h"
#include "Layers/GraphicTileMapLayer.h"
#include "Layers/TimedTexture.h"
#include "Layers/UnknownLayerTypeException.h"

#include <CommonBody.h>
#include <CommonProject.h>
#include <KnownBodyCatalog.h>
#include <Layer.h>
#include <LocalTileMapLayer.h>
#include <TextureLayer.h>
#include <TimedTextureLayer.h>
#include <WMSTileMapLayer.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace Orbiscan {
namespace Layers {

LayerFactory::LayerFactory(const CommonBody* description, QObject* signalSource)
    : description_(description)
    , signalSource_(signalSource)
{
}

LayerFactory::~LayerFactory() = default;

GraphicLayer* LayerFactory::createGraphicLayer(const Structure::Layers::Layer& layer) const
{
    using Structure::Layers::Layer;
    const QString name = layer.getShortName();
    Geometry::Projection* projection = Geometry::currentProjection;
    switch (uint(layer.getLayerType())) {
    case Layer::eBuiltin: {
        // The Earth picture goes by projection name: for a projection called X it is
        // :/textures/earthX.png, and without a projection earth.png. A described body that is not
        // Earth uses its own file instead.
        QString path = QStringLiteral(":/textures/earth%1.png").arg(projection ? projection->getName() : QString());
        if (description_ && !description_->getKBC().isNamedEarth(description_->getShortName()))
            path = description_->getBuiltinTextureFile();
        return createTextureLayer(name, new Carto::FixedTexture(path));
    }
    case Layer::eTexture: {
        const auto& texture = static_cast<const Structure::Layers::TextureLayer&>(layer);
        QString path = texture.getTexturePath();
        // The project resolves the stored path; a layer without a project keeps it as written.
        if (layer.project())
            path = layer.project()->resolve(QFileInfo(path)).filePath();
        return createTextureLayer(name, new Carto::FixedTexture(path));
    }
    case Layer::eTimedTexture:
    case Layer::eCyclicTimedTexture:
        // The strategy keeps a pointer to the description, which must therefore outlive it.
        return createTextureLayer(
            name, new Carto::TimedTexture(static_cast<const Structure::Layers::TimedTextureLayer*>(&layer)));
    case Layer::eLocalTileMap:
        return createTileMapLayer(
            name, static_cast<const Structure::Layers::LocalTileMapLayer&>(layer).getTileMapPath(), projection);
    case Layer::eWMSTileMap:
        return createTileMapLayer(name, static_cast<const Structure::Layers::WMSTileMapLayer&>(layer).getTileMapUrl(),
                                  projection);
    default:
        throw UnknownLayerTypeException(
            QCoreApplication::translate("QObject", "Unknon layer type in %1")
                .arg(
                    QStringLiteral("Orbiscan::Layers::GraphicLayer* Orbiscan::Layers::LayerFactory::createGraphicLayer("
                                   "const Structure::Layers::Layer&) const")));
    }
}

GraphicTextureLayer* LayerFactory::createTextureLayer(const QString& name, Carto::TextureStrategy* strategy) const
{
    auto* layer = new GraphicTextureLayer(name, strategy);
    // Connected by signature, because the source is known here only as a QObject.
    if (signalSource_)
        QObject::connect(signalSource_, SIGNAL(sigUpdateTexture(MyTime)), layer, SLOT(slotUpdateTexture(MyTime)));
    // Without a project the first texture is the one for the time origin.
    MyTime start = MyTime::_origin__;
    if (description_ && description_->project())
        start = description_->project()->getStartTime();
    layer->slotUpdateTexture(start);
    return layer;
}

GraphicTileMapLayer* LayerFactory::createTileMapLayer(const QString& name, const QString& pathOrUrl,
                                                      Geometry::Projection* projection) const
{
    return new GraphicTileMapLayer(name, pathOrUrl, projection);
}

} // namespace Layers
} // namespace Orbiscan
