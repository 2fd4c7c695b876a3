#include "Graphics/Tiles/WMSRequester.h"

#include "Geometry/Projection.h"
#include "Graphics/Tiles/RegularTileMatrixSet.h"
#include "Graphics/Tiles/WebTile.h"

#include <QCoreApplication>

#include <cmath>

namespace Orbiscan {
namespace Graphics {

const QString WMSRequester::imageFormat = QStringLiteral("png");
const uint WMSRequester::tileSize = 512;
const uint WMSRequester::levelCount = 20;

WMSRequester::WMSRequester(TileManager* manager, const QString& url)
    : WebRequester(manager, url)
{
    WMS::Requester::GetRequestInfosFromUrl(url, request1_, request3_, request2_, request4_);
}

WMSRequester::~WMSRequester() = default;

TileMatrixSet* WMSRequester::getTileMatrixSet() const
{
    return tileMatrixSet_;
}

QString WMSRequester::getCapabilitiesUrl(const QString& url) const
{
    return WMS::Requester::getUrlForGetCapabilities(url, QString());
}

bool WMSRequester::initFromCapabilities(const QString& document)
{
    try {
        wms_.initFromXml(document);
        if (wms_.getLayerCRS(crs_, request1_, request2_) != 0)
            return false;
        tileMatrixSet_ = new RegularTileMatrixSet(tileSize, levelCount, this);
        // Direct: initialize runs on the GUI thread, and so does the snapshot.
        connect(tileMatrixSet_, &TileMatrixSet::sigInitialized, this, &WMSRequester::takeSceneSnapshot,
                Qt::DirectConnection);
        return true;
    } catch (...) {
        qWarning().noquote() << "Could not load the WMS service capabilities description.";
        return false;
    }
}

void WMSRequester::takeSceneSnapshot()
{
    Geometry::Projection* projection = tileMatrixSet_->getProjection();
    if (!projection)
        return;
    const OWS::CRSSortedBounds b = crs_.getWGS84GeographicBounds();
    const double centre = projection->centreLongitude();
    const Geometry::SceneCoord sa = projection->project(Geometry::GeoCoord(b[1], b[0] - centre));
    Geometry::SceneCoord sb = projection->project(Geometry::GeoCoord(b[3], b[2] - centre));
    // Longitude 180 lies on the left edge (x = 0): a layer that ends there ends a map width on.
    if (sb.x() <= sa.x())
        sb.setX(sb.x() + projection->getWidth());
    sceneBounds_ = {sa.x(), sa.y(), sb.x(), sb.y()};
    sceneWidth_ = projection->getWidth();
    sceneHeight_ = projection->getHeight();
    // The pyramid lies over the map, so the same layer on another projection is other tiles.
    setCacheKeyExtra(projection->getName());
}

OWS::CRSSortedBounds WMSRequester::tileBox(uint level, uint column, uint row, uint size, QRect* placement) const
{
    if (placement)
        *placement = QRect();
    if (!(sceneHeight_ > 0.0) || !(sceneWidth_ > 0.0))
        return OWS::CRSSortedBounds();
    // The regular set's tile rectangle, over the copy of the scene's size.
    const QPair<QPointF, QPointF> rect =
        RegularTileMatrixSet::tileRectIn(qMakePair(column, row), level, sceneWidth_, sceneHeight_);
    const QPointF tl = rect.first;
    const QPointF br = rect.second;
    const QPointF p1 = crs_.sceneToProjected(tl, sceneBounds_);
    const QPointF p2 = crs_.sceneToProjected(br, sceneBounds_);
    const OWS::CRSSortedBounds whole(p1.x(), p2.y(), p2.x(), p1.y());
    const OWS::CRSSortedBounds clamped = whole.clamp(crs_.getProjectedBounds());
    if (placement && size > 0 && whole.hasArea() && clamped.isValid() && !(clamped == whole)) {
        // A box stretched over the whole tile would show the service's edge in the wrong place.
        const double w = whole.maxX() - whole.minX();
        const double h = whole.maxY() - whole.minY();
        const int x0 = int(std::lround((clamped.minX() - whole.minX()) / w * size));
        const int x1 = int(std::lround((clamped.maxX() - whole.minX()) / w * size));
        const int y0 = int(std::lround((whole.maxY() - clamped.maxY()) / h * size));
        const int y1 = int(std::lround((whole.maxY() - clamped.minY()) / h * size));
        *placement = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
        // Less than a pixel left: nothing to ask for.
        if (placement->isEmpty())
            return OWS::CRSSortedBounds();
    }
    return clamped;
}

WebRequester::TileRequest WMSRequester::buildTileRequest(WebTile* tile, uint size)
{
    WMS::GetMapParameters parameters;
    parameters.layers = request1_;
    parameters.crsName = request2_;
    parameters.styles = request3_;
    parameters.format = request4_;
    TileRequest request;
    request.tile = tile;
    request.tileSize = size;
    parameters.boundingBox = tileBox(tile->getLevel(), tile->getColumn(), tile->getRow(), size, &request.placement);
    parameters.width = request.placement.isNull() ? size : uint(std::max(0, request.placement.width()));
    parameters.height = request.placement.isNull() ? size : uint(std::max(0, request.placement.height()));
    parameters.crs = crs_;
    if (wms_.getRequestMapUrl(request.url, parameters, getUrl(), QMap<QString, QString>()) != 0) {
        qWarning().noquote() << "Could not create the web tile map URL.";
        request.url.clear();
    }
    return request;
}

} // namespace Graphics
} // namespace Orbiscan
