#pragma once

#include "Graphics/Tiles/StructuredTileMatrixSetGenerator.h"
#include "Graphics/Tiles/WebRequester.h"

#include <OWS/CoordinateReferenceSystem.h>
#include <WMTS/Requester.h>

namespace Orbiscan {
namespace Graphics {

class StructuredTileMatrixSet;

/*!
 * Client of a WMTS service (KVP GetTile): the pyramid is the service's own tile matrix set,
 * laid over the scene by generate on the GUI thread once the capabilities were read.
 */
class WMTSRequester : public WebRequester, public StructuredTileMatrixSetGenerator
{
    Q_OBJECT

public:
    static const QString imageFormat;

    //! \throws MyException when the URL names no layer or no tile matrix set
    WMTSRequester(TileManager* manager, const QString& url);
    ~WMTSRequester() override;

    TileMatrixSet* getTileMatrixSet() const override;
    QString getCapabilitiesUrl(const QString& url) const override;
    bool initFromCapabilities(const QString& document) override;
    TileRequest buildTileRequest(WebTile* tile, uint tileSize) override;
    const QString& getImageFormat() const override { return imageFormat; }

    /*!
     * Adds the service's matrices to the set, placed on the projection as if it were centred on
     * longitude 0 (the tile manager's x offset moves them with the centre).
     */
    void generate(QGraphicsScene* scene, Geometry::Projection* projection, StructuredTileMatrixSet* set) override;

    const QString& getLayer() const { return layer_; }
    const QString& getStyle() const { return style_; }
    const QString& getTileMatrixSetIdentifier() const { return tileMatrixSetIdentifier_; }

private:
    WMTS::Requester wmts_;
    QString layer_;
    QString tileMatrixSetIdentifier_;
    QString style_;
    const WMTS::Description::Layer* layerDescription_ = nullptr;
    const WMTS::Description::TileMatrixSet* tileMatrixSetDescription_ = nullptr;
    OWS::CoordinateReferenceSystem crs_;
    StructuredTileMatrixSet* tileMatrixSet_ = nullptr;
};

} // namespace Graphics
} // namespace Orbiscan
