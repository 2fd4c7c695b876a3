#include "Graphics/Tiles/WMTSRequester.h"

#include "Geometry/Projection.h"
#include "Graphics/Tiles/StructuredTileMatrixSet.h"
#include "Graphics/Tiles/WebTile.h"

#include <MyException.h>

#include <QCoreApplication>

#include <cmath>

namespace Orbiscan {
namespace Graphics {

const QString WMTSRequester::imageFormat = QStringLiteral("png");

WMTSRequester::WMTSRequester(TileManager* manager, const QString& url)
    : WebRequester(manager, url)
{
    WMTS::Requester::getRequestInfosFromPTMSUrl(url, layer_, style_, tileMatrixSetIdentifier_);
    if (style_.isEmpty())
        style_ = QStringLiteral("default");
    if (layer_.isEmpty() || tileMatrixSetIdentifier_.isEmpty())
        throw MyException(QCoreApplication::translate(
            "QObject", "Could not extract the Layer and TileMatrixSet information from the WMTS texture URL."));
}

WMTSRequester::~WMTSRequester() = default;

TileMatrixSet* WMTSRequester::getTileMatrixSet() const
{
    return tileMatrixSet_;
}

QString WMTSRequester::getCapabilitiesUrl(const QString& url) const
{
    return WMTS::Requester::getUrlForGetCapabilities(url);
}

bool WMTSRequester::initFromCapabilities(const QString& document)
{
    try {
        wmts_.initFromXml(document);
        layerDescription_ = wmts_.findLayer(layer_);
        if (!layerDescription_)
            throw MyException(QCoreApplication::translate(
                                  "QObject", "The requested layer is not described in the WMTS service capabilities: "
                                             "'%1'.")
                                  .arg(layer_));
        tileMatrixSetDescription_ = wmts_.findTileMatrixSet(tileMatrixSetIdentifier_);
        if (!tileMatrixSetDescription_)
            throw MyException(QCoreApplication::translate("QObject",
                                                          "The requested TileMatrixSet is not described in the WMTS "
                                                          "service capabilities: '%1'.")
                                  .arg(tileMatrixSetIdentifier_));
        crs_ = OWS::CoordinateReferenceSystem::findCRS(
            OWS::CoordinateReferenceSystem::readFullName(tileMatrixSetDescription_->supportedCRS()));
        if (!crs_.isValid())
            throw MyException(QCoreApplication::translate("QObject", "The requested CRS is not supported: '%1'.")
                                  .arg(tileMatrixSetDescription_->supportedCRS()));
        tileMatrixSet_ = new StructuredTileMatrixSet(this, this);
        return true;
    } catch (...) {
        qWarning().noquote() << "Could not load the WMTS service capabilities description.";
        return false;
    }
}

void WMTSRequester::generate(QGraphicsScene*, Geometry::Projection* projection, StructuredTileMatrixSet* set)
{
    if (!projection || !tileMatrixSetDescription_)
        return;
    const OWS::CRSSortedBounds b = crs_.getWGS84GeographicBounds();
    // Placed as on a map centred on longitude 0: the manager's x offset follows the centre.
    const double centre = projection->centreLongitude();
    const Geometry::SceneCoord sa = projection->project(Geometry::GeoCoord(b[1], b[0] - centre));
    Geometry::SceneCoord sb = projection->project(Geometry::GeoCoord(b[3], b[2] - centre));
    // Longitude 180 lies on the left edge (x = 0): a layer that ends there ends a map width on.
    if (sb.x() <= sa.x())
        sb.setX(sb.x() + projection->getWidth());
    const OWS::CRSSortedBounds p = crs_.getProjectedBounds();
    const double k = std::abs((sb.y() - sa.y()) / (p[3] - p[1]));
    const QPointF o = crs_.getOrigin();
    const double oy = sa.y() + (o.y() - p[1]) / (p[3] - p[1]) * (sb.y() - sa.y());
    const double ox = sa.x() + (o.x() - p[0]) / (p[2] - p[0]) * (sb.x() - sa.x());
    for (const WMTS::Description::TileMatrix& m : tileMatrixSetDescription_->tileMatrices()) {
        const QPointF c = crs_.toSorted(crs_.readCoordsVector(m.topLeftCorner()));
        const QPointF topLeft(k * c.x() + ox, 1.0 - (k * c.y() + oy));
        // The scale gives the scene size of one pixel (0.28 mm standard pixels); a tile is
        // tileHeight of them.
        const double pixel = m.scaleDenominator() * 0.00028 / crs_.getSpan() * k;
        const double span = pixel * m.tileHeight();
        const double resolution = span / m.tileHeight();
        set->addMatrix(m.identifier(), topLeft, m.matrixWidth(), m.matrixHeight(), resolution, m.tileHeight(),
                       m.tileHeight() * resolution);
    }
}

WebRequester::TileRequest WMTSRequester::buildTileRequest(WebTile* tile, uint)
{
    WMTS::GetTileParameters parameters;
    parameters.layer = layer_;
    parameters.tileMatrixSet = tileMatrixSetIdentifier_;
    parameters.style = style_;
    parameters.format = QStringLiteral("image/") + imageFormat;
    parameters.tileMatrix = tile->getLevelName();
    parameters.column = tile->getColumn();
    parameters.row = tile->getRow();
    TileRequest request;
    request.tile = tile;
    if (wmts_.getRequestMapUrl(request.url, parameters, getUrl(), QMap<QString, QString>()) != 0)
        qWarning().noquote() << "Could not create the web tile map URL.";
    return request;
}

} // namespace Graphics
} // namespace Orbiscan
