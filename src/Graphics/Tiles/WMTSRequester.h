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
 *
 * The matrix set is the one the URL names when its reference system suits the map; otherwise
 * another set of the layer in a system that does, and without one the layer is refused with
 * a warning: a set in another system would be drawn stretched.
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
    QString describeCapabilities(const QString& document) const override;
    TileRequest buildTileRequest(WebTile* tile, uint tileSize) override;
    const QString& getImageFormat() const override { return imageFormat; }
    /*!
     * "WMTS", the layer, style, format, matrix set, reference system and matrix identifier,
     * then the matrix's scale denominator, top-left corner, tile size and matrix size, one per
     * line (numbers as %.17g); the last four are left out for a matrix the set does not have.
     */
    QString levelCacheKey(const WebTile* tile) const override;
    QString serviceName() const override;

    /*!
     * Adds the service's matrices to the set, placed on the projection as if it were centred on
     * longitude 0 (the tile manager's x offset moves them with the centre).
     */
    void generate(QGraphicsScene* scene, Geometry::Projection* projection, StructuredTileMatrixSet* set) override;

    const QString& getLayer() const { return layer_; }
    const QString& getStyle() const { return style_; }
    //! The matrix set the tiles are asked in: the URL's, or the one chosen for the map.
    const QString& getTileMatrixSetIdentifier() const { return tileMatrixSetIdentifier_; }
    const OWS::CoordinateReferenceSystem& getCrs() const { return crs_; }

private:
    struct Choice
    {
        const WMTS::Description::Layer* layer = nullptr;
        const WMTS::Description::TileMatrixSet* set = nullptr;
        OWS::CoordinateReferenceSystem crs;
        // Why nothing could be chosen; empty on success.
        QString error;
    };
    //! The layer and the matrix set to draw from a parsed document.
    Choice choose(const WMTS::Requester& client) const;
    QString matrixKey(const QString& setIdentifier, const OWS::CoordinateReferenceSystem& crs,
                      const WMTS::Description::TileMatrix* matrix, const QString& matrixIdentifier) const;
    QString describe(const WMTS::Requester& client, const Choice& choice) const;

    WMTS::Requester wmts_;
    QString layer_;
    QString tileMatrixSetIdentifier_;
    QString style_;
    const WMTS::Description::Layer* layerDescription_ = nullptr;
    const WMTS::Description::TileMatrixSet* tileMatrixSetDescription_ = nullptr;
    OWS::CoordinateReferenceSystem crs_;
    StructuredTileMatrixSet* tileMatrixSet_ = nullptr;
    // The matrix set the URL names.
    QString requestedSetIdentifier_;
    // Level cache keys by matrix identifier, made when the capabilities were read.
    QHash<QString, QString> matrixKeys_;
};

} // namespace Graphics
} // namespace Orbiscan
