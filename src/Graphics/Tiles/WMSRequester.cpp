/*
 * Turns a WMS GetMap URL into a tile source: picks a reference system that both the map and the
 * layers can use, lays a regular grid over the scene and builds a GetMap request per tile. The
 * constructor only splits the URL; initFromCapabilities parses the service's description, settles
 * crs_ through chooseCrs and creates the grid. Once the grid is initialised, takeSceneSnapshot
 * copies the scene's measures, from which tileBox and buildTileRequest then work. Before that copy
 * exists, tileBox returns an empty default box.
 */
#include "Graphics/Tiles/WMSRequester.h"

#include "Geometry/Projection.h"
#include "Graphics/Tiles/RegularTileMatrixSet.h"
#include "Graphics/Tiles/WebTile.h"

#include <MyException.h>

#include <QCoreApplication>
#include <QSet>

#include <cmath>

namespace Orbiscan {
namespace Graphics {

// Suffix of the cache files, and the format in which a partly covered tile is encoded again. The
// format asked of the service is request4_, from the URL.
const QString WMSRequester::imageFormat = QStringLiteral("png");
const uint WMSRequester::tileSize = 512;
const uint WMSRequester::levelCount = 20;

WMSRequester::WMSRequester(TileManager* manager, const QString& url)
    : WebRequester(manager, url)
{
    // The arguments do not follow the members' numbers: styles go to request3_ and the reference
    // system to request2_.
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

QString WMSRequester::serviceName() const
{
    return QStringLiteral("%1 (layers '%2')").arg(WebRequester::serviceName(), request1_);
}

// Matches the systems that the named layers share with those the map draws unstretched. On a
// Mercator map, a URL asking for EPSG:4326 from layers that offer EPSG:4326 and EPSG:3857 gets
// EPSG:3857. error must come in empty, since one branch reads it to decide the result.
QString WMSRequester::chooseCrs(const WMS::Requester& client, QString& error) const
{
    const QStringList names = request1_.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty()) {
        error = QStringLiteral("the URL names no layer (LAYERS).");
        return QString();
    }
    // The systems every named layer offers.
    QStringList offered;
    // One GetMap draws the named layers in a single system, so they must share it. If the first
    // offers A, B, C and the second C, A, then A, C stay, in the first layer's order.
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i).trimmed();
        if (!client.hasLayer(name)) {
            error = QStringLiteral("the layer '%1' is not described.").arg(name);
            return QString();
        }
        const QStringList systems = client.layerCRS(name);
        if (i == 0) {
            offered = systems;
        } else {
            // Looked up in a set: a service may list a great many systems.
            const QSet<QString> also(systems.cbegin(), systems.cend());
            QStringList kept;
            for (const QString& system : qAsConst(offered))
                if (also.contains(system))
                    kept << system;
            offered = kept;
        }
    }
    const QString asked = request2_.isEmpty() ? QString() : OWS::CoordinateReferenceSystem::readFullName(request2_);
    const QStringList systems = referenceSystemsFor(getMapProjection());
    // Without a projection name there is nothing to match: the URL's own system is taken if
    // offered, and none is substituted.
    if (getMapProjection().isEmpty()) {
        if (asked.isEmpty())
            error = QStringLiteral("the URL names no reference system (CRS).");
        else if (!offered.contains(asked))
            error = QStringLiteral("the layer does not offer %1; it offers %2.")
                        .arg(asked, offered.join(QStringLiteral(", ")));
        return error.isEmpty() ? asked : QString();
    }
    // The URL's system wins even over an earlier entry: EPSG:900913 stays on a Mercator map,
    // although EPSG:3857 comes first in systems.
    if (systems.contains(asked) && offered.contains(asked))
        return asked;
    for (const QString& system : systems)
        if (offered.contains(system))
            return system;
    if (systems.isEmpty())
        error = QStringLiteral("the layer is not drawn: the %1 map shows no web layer.").arg(getMapProjection());
    else
        error =
            QStringLiteral("the layer is not drawn: the %1 map shows only %2 without stretching, and the layer "
                           "offers %3.")
                .arg(getMapProjection(), systems.join(QStringLiteral(", ")),
                     offered.isEmpty() ? QStringLiteral("no reference system") : offered.join(QStringLiteral(", ")));
    return QString();
}

bool WMSRequester::initFromCapabilities(const QString& document)
{
    try {
        wms_.initFromXml(document);
        QString error;
        const QString chosen = chooseCrs(wms_, error);
        // getLayerCRS fills crs_ and runs only on a non-empty choice. If error is still empty
        // below, it was this call that failed.
        if (chosen.isEmpty() || wms_.getLayerCRS(crs_, request1_, chosen) != 0) {
            if (error.isEmpty())
                error = QStringLiteral("the reference system %1 is not supported.").arg(chosen);
            qWarning().noquote() << QStringLiteral("Could not load the WMS service capabilities description. %1: %2")
                                        .arg(serviceName(), error);
            return false;
        }
        const QString asked = OWS::CoordinateReferenceSystem::readFullName(request2_);
        if (chosen != asked)
            qInfo().noquote() << QStringLiteral("%1: the map is asked for in %2, the reference system of the %3 map%4.")
                                     .arg(serviceName(), chosen, getMapProjection(),
                                          request2_.isEmpty() ? QString() : QStringLiteral(", not %1").arg(request2_));
        tileMatrixSet_ = new RegularTileMatrixSet(tileSize, levelCount, this);
        // Direct: initialize runs on the GUI thread, and so does the snapshot.
        connect(tileMatrixSet_, &TileMatrixSet::sigInitialized, this, &WMSRequester::takeSceneSnapshot,
                Qt::DirectConnection);
        return true;
    } catch (const MyException& exception) {
        qWarning().noquote() << QStringLiteral("Could not load the WMS service capabilities description. %1: %2")
                                    .arg(serviceName(), exception.getText());
    } catch (...) {
        qWarning().noquote()
            << QStringLiteral("Could not load the WMS service capabilities description. %1").arg(serviceName());
    }
    return false;
}

// The base class compares this text with that of the description in use and stops downloading when
// they differ. The first three lines come from the URL, so only another chosen system, or a
// failure that empties the text, makes a difference. A client of its own keeps wms_ as the running
// requests need it.
QString WMSRequester::describeCapabilities(const QString& document) const
{
    WMS::Requester client;
    try {
        client.initFromXml(document);
    } catch (...) {
        return QString();
    }
    QString error;
    const QString chosen = chooseCrs(client, error);
    if (chosen.isEmpty())
        return QString();
    return QStringList{request1_, request3_, request4_, chosen}.join(QLatin1Char('\n'));
}

// The base class hashes this into the level's directory name, so whatever changes the picture has
// to be part of it.
QString WMSRequester::levelCacheKey(const WebTile* tile) const
{
    const QString projection = pyramidProjection_.isEmpty() ? getMapProjection() : pyramidProjection_;
    return QStringList{QStringLiteral("WMS"),
                       request1_,
                       request3_,
                       request4_,
                       crs_.identifier(),
                       projection,
                       QString::number(tile->getTileSize()),
                       QString::number(tile->getLevel())}
        .join(QLatin1Char('\n'));
}

void WMSRequester::takeSceneSnapshot()
{
    Geometry::Projection* projection = tileMatrixSet_->getProjection();
    if (!projection)
        return;
    const OWS::CRSSortedBounds b = crs_.getWGS84GeographicBounds();
    const double centre = projection->centreLongitude();
    // b holds west, south, east, north, while GeoCoord takes the latitude first. If both edges
    // fall on x = 0 of a map 2 wide, sb moves to 2 below and the layer spans 0 to 2.
    const Geometry::SceneCoord sa = projection->project(Geometry::GeoCoord(b[1], b[0] - centre));
    Geometry::SceneCoord sb = projection->project(Geometry::GeoCoord(b[3], b[2] - centre));
    // Longitude 180 lies on the left edge (x = 0): a layer that ends there ends a map width on.
    if (sb.x() <= sa.x())
        sb.setX(sb.x() + projection->getWidth());
    sceneBounds_ = {sa.x(), sa.y(), sb.x(), sb.y()};
    sceneWidth_ = projection->getWidth();
    sceneHeight_ = projection->getHeight();
    // The pyramid lies over the map, so the same layer on another projection is other tiles.
    pyramidProjection_ = projection->getName();
}

OWS::CRSSortedBounds WMSRequester::tileBox(uint level, uint column, uint row, uint size, QRect* placement) const
{
    if (placement)
        *placement = QRect();
    // The negated comparisons turn away NaN as well as the zeros that stand before the snapshot.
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
    // When the box was not cut, placement stays null, which buildTileRequest reads as the whole
    // tile.
    if (placement && size > 0 && whole.hasArea() && clamped.isValid() && !(clamped == whole)) {
        // A box stretched over the whole tile would show the service's edge in the wrong place.
        const double w = whole.maxX() - whole.minX();
        const double h = whole.maxY() - whole.minY();
        // Edges become pixel columns and, counted down from the top, pixel rows. With x from 0 to
        // 100 cut to 25 to 100 and a size of 512, x0 is 128 and x1 is 512. QRect's corner points
        // are inclusive, hence the 1 taken off below: columns 128 to 511, 384 wide.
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
    // A cut tile asks for only the pixels it covers, such as 384 x 512, so the picture fits
    // placement without being scaled again.
    parameters.width = request.placement.isNull() ? size : uint(std::max(0, request.placement.width()));
    parameters.height = request.placement.isNull() ? size : uint(std::max(0, request.placement.height()));
    parameters.crs = crs_;
    if (wms_.getRequestMapUrl(request.url, parameters, getUrl(), QMap<QString, QString>()) != 0) {
        qWarning().noquote() << "Could not create the web tile map URL.";
        // The empty URL is the sign of failure: slotRetrieveTile then reports the tile as
        // unavailable and sends nothing.
        request.url.clear();
    }
    return request;
}

} // namespace Graphics
} // namespace Orbiscan
