#pragma once

#include "Graphics/Tiles/WebRequester.h"

#include <OWS/CoordinateReferenceSystem.h>
#include <WMS/Requester.h>

#include <array>

namespace Orbiscan {
namespace Graphics {

class RegularTileMatrixSet;

/*!
 * Client of a WMS service: the pyramid is a regular one laid over the scene (512-pixel tiles,
 * 20 levels), and each tile is a GetMap of the box it covers.
 *
 * The scene's size and the scene positions of the CRS's bounds are taken once, on the GUI
 * thread, when the tile matrix set is initialised; the requester's thread builds every box
 * from that copy and never reads the live projection or scene.
 *
 * The map is asked for in the reference system of the map shown (referenceSystemsFor): the
 * URL's when it is one of those, otherwise the first of those that the layers offer. When they
 * offer none, the layer is refused with a warning: a map in another system would be drawn
 * stretched.
 */
class WMSRequester : public WebRequester
{
    Q_OBJECT

public:
    static const QString imageFormat;
    static const uint tileSize;
    static const uint levelCount;

    WMSRequester(TileManager* manager, const QString& url);
    ~WMSRequester() override;

    TileMatrixSet* getTileMatrixSet() const override;
    QString getCapabilitiesUrl(const QString& url) const override;
    bool initFromCapabilities(const QString& document) override;
    QString describeCapabilities(const QString& document) const override;
    TileRequest buildTileRequest(WebTile* tile, uint tileSize) override;
    const QString& getImageFormat() const override { return imageFormat; }
    /*!
     * "WMS", the layers, styles, format and reference system asked for, the projection the
     * pyramid lies over, the tile size and the level, one per line.
     */
    QString levelCacheKey(const WebTile* tile) const override;
    QString serviceName() const override;

    const OWS::CoordinateReferenceSystem& getCrs() const { return crs_; }
    /*!
     * The box of a tile in CRS units, clamped to the CRS's projected bounds. placement, when
     * given, receives the part of a tile of tileSize pixels that the clamped box covers (null
     * when it covers the whole tile); a box less than a pixel wide or high is invalid.
     */
    OWS::CRSSortedBounds tileBox(uint level, uint column, uint row, uint tileSize = 0,
                                 QRect* placement = nullptr) const;

private:
    void takeSceneSnapshot();
    /*!
     * The identifier of the reference system to ask the layers in, from a parsed document;
     * empty with error set when there is none.
     */
    QString chooseCrs(const WMS::Requester& client, QString& error) const;

    WMS::Requester wms_;
    // Layers, CRS name, styles, format.
    QString request1_;
    QString request2_;
    QString request3_;
    QString request4_;
    OWS::CoordinateReferenceSystem crs_;
    RegularTileMatrixSet* tileMatrixSet_ = nullptr;

    // Taken on the GUI thread at initialisation, before any tile is asked for.
    double sceneWidth_ = 0.0;
    double sceneHeight_ = 0.0;
    std::array<double, 4> sceneBounds_{};
    QString pyramidProjection_;
};

} // namespace Graphics
} // namespace Orbiscan
