/*
 * Serves tiles from a WMTS service, using the service's own tile matrices as the levels of the
 * pyramid. The constructor reads layer, style and matrix set from the URL; initFromCapabilities
 * parses the service's description, lets choose settle the set and its reference system, and
 * prepares a cache key per matrix. After that, generate converts each usable matrix into scene
 * coordinates, and buildTileRequest names a tile by matrix, column and row. The matrix identifier
 * ties these together: it is the level name of a tile, the key of matrixKeys_ and a GetTile
 * parameter.
 */
#include "Graphics/Tiles/WMTSRequester.h"

#include "Geometry/Projection.h"
#include "Graphics/Tiles/StructuredTileMatrixSet.h"
#include "Graphics/Tiles/TileMatrixSet.h"
#include "Graphics/Tiles/WebTile.h"

#include <MyException.h>

#include <QCoreApplication>

#include <cmath>

namespace Orbiscan {
namespace Graphics {

// Used both as the suffix of the cache files and, behind "image/", as the format asked of the
// service.
const QString WMTSRequester::imageFormat = QStringLiteral("png");

WMTSRequester::WMTSRequester(TileManager* manager, const QString& url)
    : WebRequester(manager, url)
{
    WMTS::Requester::getRequestInfosFromPTMSUrl(url, layer_, style_, tileMatrixSetIdentifier_);
    if (style_.isEmpty())
        style_ = QStringLiteral("default");
    // Kept apart because initFromCapabilities may overwrite tileMatrixSetIdentifier_ with another
    // set, while choose has to start from the URL's set for each later document too.
    requestedSetIdentifier_ = tileMatrixSetIdentifier_;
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

namespace {

// 17 significant digits tell any two different doubles apart, so matrices that differ only
// slightly still get different cache keys.
QString number(double value)
{
    return QString::number(value, 'g', 17);
}

OWS::CoordinateReferenceSystem crsOf(const WMTS::Description::TileMatrixSet& set)
{
    return OWS::CoordinateReferenceSystem::findCRS(OWS::CoordinateReferenceSystem::readFullName(set.supportedCRS()));
}

} // namespace

QString WMTSRequester::serviceName() const
{
    return QStringLiteral("%1 (layer '%2', matrix set '%3')")
        .arg(WebRequester::serviceName(), layer_, tileMatrixSetIdentifier_);
}

// Tries the URL's set first, then the other sets of the layer. A non-empty error means that set is
// null, so callers test error before they use the rest. Members are only read, which lets
// describeCapabilities judge a new document without disturbing the one in use.
WMTSRequester::Choice WMTSRequester::choose(const WMTS::Requester& client) const
{
    Choice choice;
    choice.layer = client.findLayer(layer_);
    if (!choice.layer) {
        choice.error = QCoreApplication::translate(
                           "QObject", "The requested layer is not described in the WMTS service capabilities: '%1'.")
                           .arg(layer_);
        return choice;
    }
    const WMTS::Description::TileMatrixSet* requested = client.findTileMatrixSet(requestedSetIdentifier_);
    if (!requested) {
        choice.error = QCoreApplication::translate("QObject", "The requested TileMatrixSet is not described in the "
                                                              "WMTS service capabilities: '%1'.")
                           .arg(requestedSetIdentifier_);
        return choice;
    }
    const OWS::CoordinateReferenceSystem crs = crsOf(*requested);
    const QStringList systems = referenceSystemsFor(getMapProjection());
    // With no projection name, the URL's set is taken in whatever supported system it has.
    if (crs.isValid() && (getMapProjection().isEmpty() || systems.contains(crs.identifier()))) {
        choice.set = requested;
        choice.crs = crs;
        return choice;
    }
    // Another set of the layer in a system the map shows right, best system first.
    for (const QString& system : systems) {
        // Systems form the outer loop, so the better system wins over the earlier link: on a
        // Mercator map, a set in EPSG:3857 is taken even if one in EPSG:900913 is linked before
        // it. A link may name a set that is not described, and a set without matrices would give a
        // pyramid without levels.
        for (const QString& link : choice.layer->tileMatrixSetLinks()) {
            const WMTS::Description::TileMatrixSet* set = client.findTileMatrixSet(link);
            if (set && !set->tileMatrices().isEmpty() && crsOf(*set).identifier() == system) {
                choice.set = set;
                choice.crs = crsOf(*set);
                return choice;
            }
        }
    }
    // Checked first, because the last message quotes crs.identifier(), which needs a valid system.
    if (!crs.isValid())
        choice.error = QCoreApplication::translate("QObject", "The requested CRS is not supported: '%1'.")
                           .arg(requested->supportedCRS());
    else if (systems.isEmpty())
        choice.error = QStringLiteral("The layer '%1' is not drawn: the %2 map shows no web layer.")
                           .arg(layer_, getMapProjection());
    else
        choice.error = QStringLiteral("The layer '%1' is not drawn: its matrix set '%2' is in %3, and the %4 map shows "
                                      "only %5 without stretching; the layer has no matrix set in those.")
                           .arg(layer_, requestedSetIdentifier_, crs.identifier(), getMapProjection(),
                                systems.join(QStringLiteral(", ")));
    return choice;
}

// The matrix's geometry is part of the key, so a service that changes its grid under the same
// identifier gets a new cache directory and old tiles are not drawn in wrong places. A null matrix
// leaves the geometry out.
QString WMTSRequester::matrixKey(const QString& setIdentifier, const OWS::CoordinateReferenceSystem& crs,
                                 const WMTS::Description::TileMatrix* matrix, const QString& matrixIdentifier) const
{
    QStringList parts{QStringLiteral("WMTS"), layer_,           style_,          QStringLiteral("image/") + imageFormat,
                      setIdentifier,          crs.identifier(), matrixIdentifier};
    if (matrix) {
        // value() gives 0 for an index the vector does not have, so a short corner still makes a
        // key.
        const QVector<double>& corner = matrix->topLeftCorner();
        parts << number(matrix->scaleDenominator())
              << number(corner.value(0)) + QLatin1Char(' ') + number(corner.value(1))
              << QStringLiteral("%1x%2").arg(matrix->tileWidth()).arg(matrix->tileHeight())
              << QStringLiteral("%1x%2").arg(matrix->matrixWidth()).arg(matrix->matrixHeight());
    }
    return parts.join(QLatin1Char('\n'));
}

// Needs a successful choice, as set is dereferenced. Joins the same keys that name the cache
// levels, in the order of the matrices, so any change of grid shows as a changed description.
QString WMTSRequester::describe(const WMTS::Requester&, const Choice& choice) const
{
    QStringList keys;
    for (const WMTS::Description::TileMatrix& m : choice.set->tileMatrices())
        keys << matrixKey(choice.set->identifier(), choice.crs, &m, m.identifier());
    return keys.join(QStringLiteral("\n\n"));
}

// The key made from the description is looked up by level name; a name that is not in matrixKeys_
// gets a key without geometry.
QString WMTSRequester::levelCacheKey(const WebTile* tile) const
{
    const QString identifier = tile->getLevelName();
    const auto found = matrixKeys_.constFind(identifier);
    if (found != matrixKeys_.constEnd())
        return found.value();
    return matrixKey(tileMatrixSetIdentifier_, crs_, nullptr, identifier);
}

QString WMTSRequester::describeCapabilities(const QString& document) const
{
    WMTS::Requester client;
    try {
        client.initFromXml(document);
    } catch (...) {
        return QString();
    }
    const Choice choice = choose(client);
    return choice.error.isEmpty() ? describe(client, choice) : QString();
}

bool WMTSRequester::initFromCapabilities(const QString& document)
{
    try {
        wmts_.initFromXml(document);
        const Choice choice = choose(wmts_);
        // Thrown so that a refused choice is logged by the same handler as a document that cannot
        // be parsed.
        if (!choice.error.isEmpty())
            throw MyException(choice.error);
        // These pointers lead into the document held by wmts_, so wmts_ must not parse another one
        // while they are in use; describeCapabilities has its own client for that.
        layerDescription_ = choice.layer;
        tileMatrixSetDescription_ = choice.set;
        crs_ = choice.crs;
        tileMatrixSetIdentifier_ = choice.set->identifier();
        if (tileMatrixSetIdentifier_ != requestedSetIdentifier_)
            qInfo().noquote() << QStringLiteral("%1: the matrix set '%2' is not in a reference system of the %3 map; "
                                                "the tiles are asked in the set '%4' (%5).")
                                     .arg(WebRequester::serviceName(), requestedSetIdentifier_, getMapProjection(),
                                          tileMatrixSetIdentifier_, crs_.identifier());
        matrixKeys_.clear();
        for (const WMTS::Description::TileMatrix& m : choice.set->tileMatrices())
            matrixKeys_.insert(m.identifier(), matrixKey(tileMatrixSetIdentifier_, crs_, &m, m.identifier()));
        // Made last, since generate reads the description and the crs_ set above.
        tileMatrixSet_ = new StructuredTileMatrixSet(this, this);
        return true;
    } catch (const MyException& exception) {
        qWarning().noquote() << QStringLiteral("Could not load the WMTS service capabilities description. %1: %2")
                                    .arg(serviceName(), exception.getText());
    } catch (...) {
        qWarning().noquote()
            << QStringLiteral("Could not load the WMTS service capabilities description. %1").arg(serviceName());
    }
    return false;
}

// Without a projection or a chosen set, the target set is left as it came.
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
    // k is the number of scene units per projected unit. For bounds of -20037508.34 to 20037508.34
    // on a scene 1 high it is 1 / 40075016.68. It comes from the height alone but scales x as
    // well, so the placement relies on a map with the same scale along both axes.
    const double k = std::abs((sb.y() - sa.y()) / (p[3] - p[1]));
    const QPointF o = crs_.getOrigin();
    const double oy = sa.y() + (o.y() - p[1]) / (p[3] - p[1]) * (sb.y() - sa.y());
    const double ox = sa.x() + (o.x() - p[0]) / (p[2] - p[0]) * (sb.x() - sa.x());
    for (const WMTS::Description::TileMatrix& m : tileMatrixSetDescription_->tileMatrices()) {
        const QPointF c = crs_.toSorted(crs_.readCoordsVector(m.topLeftCorner()));
        // ox and oy are where the system's origin falls in the scene. The subtraction from 1.0
        // turns a height measured upward into a distance from the top: with oy = 0.5, a corner at
        // k * c.y = 0.5 gives 0, the upper edge.
        const QPointF topLeft(k * c.x() + ox, 1.0 - (k * c.y() + oy));
        // The scale gives the scene size of one pixel (0.28 mm standard pixels); a tile is
        // tileHeight of them.
        const double pixel = m.scaleDenominator() * 0.00028 / crs_.getSpan() * k;
        // With the k above and a getSpan() of 1, a scale denominator of 559082264.03 gives
        // 0.00390625 per pixel, so a tile of 256 pixels is 1 high and fills the scene.
        const double span = pixel * m.tileHeight();
        const double resolution = span / m.tileHeight();
        // Tiny tiles make a paint of millions of them, huge ones a tile of gigabytes.
        if (!TileMatrixSet::isTileSizeUsable(m.tileWidth()) || !TileMatrixSet::isTileSizeUsable(m.tileHeight())) {
            qWarning().noquote() << QStringLiteral("%1: the tile matrix '%2' of the set '%3' is left out: its tiles "
                                                   "are %4 x %5 px, outside %6 to %7 px.")
                                        .arg(WebRequester::serviceName(), m.identifier(), tileMatrixSetIdentifier_)
                                        .arg(m.tileWidth())
                                        .arg(m.tileHeight())
                                        .arg(TileMatrixSet::minimumTileSize)
                                        .arg(TileMatrixSet::maximumTileSize);
            // Only this matrix is dropped; the remaining ones still become levels.
            continue;
        }
        set->addMatrix(m.identifier(), topLeft, m.matrixWidth(), m.matrixHeight(), resolution, m.tileHeight(),
                       m.tileHeight() * resolution);
    }
}

// The size is not needed here, because the matrix fixes it; slotRetrieveTile enters it into the
// request afterwards. placement is left alone, as a tile of the service's own grid is drawn whole.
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
