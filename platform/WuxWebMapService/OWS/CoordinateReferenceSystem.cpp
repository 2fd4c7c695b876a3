/*
 * Turns the spellings of a CRS name into one identifier, and that identifier into a value whose
 * private kind decides how it behaves. A name goes through readFullName first and findCRS second,
 * because findCRS compares exact text. Bounds, origin and unit length follow from the kind, and
 * are NaN for the invalid one. Boxes and scene conversion work east first; toSorted and toUnsorted
 * translate to and from the order the CRS itself declares.
 */
#include "OWS/CoordinateReferenceSystem.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace OWS {

namespace {

const double pi = 3.14159265358979323846;
// The WGS 84 semi-major axis, which web Mercator uses as its sphere's radius.
const double wgs84Radius = 6378137.0;
// About 20037508.34 metres, half the sphere's equator: the projected map runs from minus this to
// plus this on both axes.
const double mercatorHalfWorld = pi * wgs84Radius;
// The latitude at which web Mercator's map becomes square.
const double mercatorLatitudeLimit = std::atan(std::sinh(pi)) * 180.0 / pi;
const double nan = std::numeric_limits<double>::quiet_NaN();

} // namespace

CoordinateReferenceSystem::CoordinateReferenceSystem()
    : kind_(Kind::Invalid)
{
}

CoordinateReferenceSystem::CoordinateReferenceSystem(Kind kind, const QString& identifier)
    : kind_(kind)
    , identifier_(identifier)
{
}

QString CoordinateReferenceSystem::readFullName(const QString& name)
{
    const QString text = name.trimmed();
    static const QRegularExpression ogc84(
        QStringLiteral("^(?:CRS:84|OGC:CRS84|urn:(?:x-)?ogc:def:crs:OGC:[0-9.]*:CRS84|"
                       "https?://www\\.opengis\\.net/def/crs/OGC/[0-9.]+/CRS84)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (ogc84.match(text).hasMatch())
        return QStringLiteral("CRS:84");
    // The repeated group takes any run of version parts, empty ones included: in EPSG:6.18:3:4326
    // it takes "6.18:" and "3:", in EPSG::4326 the second colon, and the capture gets 4326 both
    // times.
    static const QRegularExpression epsg(QStringLiteral("^(?:EPSG:|urn:(?:x-)?ogc:def:crs:EPSG:(?:[0-9.]*:)*|"
                                                        "https?://www\\.opengis\\.net/def/crs/EPSG/[0-9.]+/|"
                                                        "https?://www\\.opengis\\.net/gml/srs/epsg\\.xml#)([0-9]+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = epsg.match(text);
    // Passing the code through a number drops leading zeros, so EPSG:04326 becomes EPSG:4326. A
    // code too large for 64 bits converts to 0, and findCRS does not know EPSG:0.
    if (m.hasMatch())
        return QStringLiteral("EPSG:") + QString::number(m.captured(1).toULongLong());
    return text.toUpper();
}

CoordinateReferenceSystem CoordinateReferenceSystem::findCRS(const QString& identifier)
{
    if (identifier == QLatin1String("EPSG:4326"))
        return CoordinateReferenceSystem(Kind::GeographicLatLon, identifier);
    if (identifier == QLatin1String("CRS:84"))
        return CoordinateReferenceSystem(Kind::GeographicLonLat, identifier);
    // These codes share one kind, but each keeps its own identifier, so that a request names the
    // code that was looked up.
    if (identifier == QLatin1String("EPSG:3857") || identifier == QLatin1String("EPSG:900913") ||
        identifier == QLatin1String("EPSG:3785") || identifier == QLatin1String("EPSG:102100"))
        return CoordinateReferenceSystem(Kind::WebMercator, identifier);
    return CoordinateReferenceSystem();
}

CRSSortedBounds CoordinateReferenceSystem::getWGS84GeographicBounds() const
{
    switch (kind_) {
    case Kind::GeographicLatLon:
    case Kind::GeographicLonLat:
        return CRSSortedBounds(-180.0, -90.0, 180.0, 90.0);
    case Kind::WebMercator:
        // The limit is about 85.0511 degrees, where the projected y reaches mercatorHalfWorld; the
        // poles would lie at infinity.
        return CRSSortedBounds(-180.0, -mercatorLatitudeLimit, 180.0, mercatorLatitudeLimit);
    case Kind::Invalid:
        break;
    }
    return CRSSortedBounds();
}

CRSSortedBounds CoordinateReferenceSystem::getProjectedBounds() const
{
    switch (kind_) {
    case Kind::GeographicLatLon:
    case Kind::GeographicLonLat:
        return CRSSortedBounds(-180.0, -90.0, 180.0, 90.0);
    case Kind::WebMercator:
        return CRSSortedBounds(-mercatorHalfWorld, -mercatorHalfWorld, mercatorHalfWorld, mercatorHalfWorld);
    case Kind::Invalid:
        break;
    }
    return CRSSortedBounds();
}

QPointF CoordinateReferenceSystem::getOrigin() const
{
    return isValid() ? QPointF(0.0, 0.0) : QPointF(nan, nan);
}

double CoordinateReferenceSystem::getSpan() const
{
    switch (kind_) {
    case Kind::GeographicLatLon:
    case Kind::GeographicLonLat:
        // About 111319.49 metres.
        return 2.0 * pi * wgs84Radius / 360.0;
    case Kind::WebMercator:
        return 1.0;
    case Kind::Invalid:
        break;
    }
    return nan;
}

QPointF CoordinateReferenceSystem::readCoordsVector(const QVector<double>& coords) const
{
    if (coords.size() < 2)
        return QPointF(nan, nan);
    return QPointF(coords.at(0), coords.at(1));
}

QPointF CoordinateReferenceSystem::toSorted(const QPointF& unsorted) const
{
    // For EPSG:4326, latitude 48 and longitude 11 come in as x 48, y 11 and leave as x 11, y 48.
    // The other kinds are already east first and pass unchanged.
    return isNorthFirst() ? QPointF(unsorted.y(), unsorted.x()) : unsorted;
}

QPointF CoordinateReferenceSystem::toUnsorted(const QPointF& sorted) const
{
    // The swap is its own inverse.
    return toSorted(sorted);
}

QPointF CoordinateReferenceSystem::sceneToProjected(const QPointF& scenePoint,
                                                    const std::array<double, 4>& sceneBounds) const
{
    const CRSSortedBounds p = getProjectedBounds();
    const double dx = sceneBounds[2] - sceneBounds[0];
    const double dy = sceneBounds[3] - sceneBounds[1];
    // With scene bounds (0, 0, 200, 100) in CRS:84, the point (50, 75) lies a quarter and three
    // quarters along, which gives x = -180 + 0.25 * 360 = -90 and y = -90 + 0.75 * 180 = 45. A
    // negative dx or dy works too, for a scene axis that runs the other way. Points outside the
    // bounds are extrapolated, not limited.
    const double x = dx != 0.0 ? p.minX() + (scenePoint.x() - sceneBounds[0]) / dx * (p.maxX() - p.minX()) : nan;
    const double y = dy != 0.0 ? p.minY() + (scenePoint.y() - sceneBounds[1]) / dy * (p.maxY() - p.minY()) : nan;
    return QPointF(x, y);
}

bool CoordinateReferenceSystem::operator==(const CoordinateReferenceSystem& other) const
{
    // Comparing the identifier as well keeps EPSG:3857 and EPSG:900913 unequal although they
    // behave alike.
    return kind_ == other.kind_ && identifier_ == other.identifier_;
}

} // namespace OWS
