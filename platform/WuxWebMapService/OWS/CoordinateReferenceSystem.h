#pragma once

#include "OWS/CRSSortedBounds.h"

#include <QPointF>
#include <QString>
#include <QVector>

#include <array>

namespace OWS {

/*!
 * \brief One of the coordinate reference systems the library can place on a map:
 * geographic WGS 84 in latitude-longitude order (EPSG:4326), the same in longitude-latitude
 * order (CRS:84), and spherical web Mercator (EPSG:3857 and its older codes).
 *
 * A default-constructed CRS is invalid. Values are cheap to copy and never change.
 *
 * "Sorted" coordinates put east first and north second; a CRS's own ("unsorted") order is the
 * order its definition declares, which WMS 1.3.0 and WMTS use in their documents and requests.
 */
class CoordinateReferenceSystem
{
public:
    //! \brief An invalid CRS.
    CoordinateReferenceSystem();

    /*!
     * \brief The identifier of a CRS name in any of its usual spellings.
     *
     * "EPSG:4326", "urn:ogc:def:crs:EPSG::4326", "urn:ogc:def:crs:EPSG:6.18:3:4326" and
     * "http://www.opengis.net/def/crs/EPSG/0/4326" give "EPSG:4326"; "CRS:84", "OGC:CRS84" and
     * "urn:ogc:def:crs:OGC:1.3:CRS84" give "CRS:84". Letter case does not matter.
     * \param name a CRS name as a URL or a capabilities document writes it
     * \return the identifier, or the trimmed name in upper case when it has no known form
     */
    static QString readFullName(const QString& name);

    /*!
     * \brief The CRS of an identifier that readFullName gave.
     * \return a valid CRS for EPSG:4326, CRS:84, EPSG:3857, EPSG:900913, EPSG:3785 and
     * EPSG:102100; an invalid one otherwise
     */
    static CoordinateReferenceSystem findCRS(const QString& identifier);

    //! \brief Whether the library supports this CRS.
    bool isValid() const { return kind_ != Kind::Invalid; }
    //! \brief The identifier it was found by ("EPSG:4326"); empty when invalid.
    const QString& identifier() const { return identifier_; }
    //! \brief Whether the CRS's own axis order is north first (EPSG:4326).
    bool isNorthFirst() const { return kind_ == Kind::GeographicLatLon; }

    //! \brief The area of use in WGS 84 degrees: west, south, east, north.
    CRSSortedBounds getWGS84GeographicBounds() const;
    //! \brief The area of use in CRS units, sorted.
    CRSSortedBounds getProjectedBounds() const;
    //! \brief The CRS's natural origin in CRS units, sorted: (0, 0) for all three.
    QPointF getOrigin() const;
    /*!
     * \brief Metres per CRS unit: 1 for web Mercator; for the geographic CRSs the length of one
     * degree on the equator of the WGS 84 ellipsoid, 2 pi 6378137 / 360.
     */
    double getSpan() const;

    /*!
     * \brief The first two numbers of a coordinate vector, in the CRS's own order.
     * \return NaN coordinates when the vector holds fewer than two numbers
     */
    QPointF readCoordsVector(const QVector<double>& coords) const;
    //! \brief A point in the CRS's own order turned east first, north second.
    QPointF toSorted(const QPointF& unsorted) const;
    //! \brief A sorted point turned into the CRS's own order.
    QPointF toUnsorted(const QPointF& sorted) const;

    /*!
     * \brief A scene point in CRS units, sorted, by linear interpolation between two scene
     * points whose CRS positions are known.
     * \param scenePoint the point to convert
     * \param sceneBounds (SA.x, SA.y, SB.x, SB.y): SA is the scene position of the projected
     * bounds' south-west corner, SB of their north-east corner
     * \return the point in CRS units; NaN coordinates where SA and SB share an x or a y
     */
    QPointF sceneToProjected(const QPointF& scenePoint, const std::array<double, 4>& sceneBounds) const;

    bool operator==(const CoordinateReferenceSystem& other) const;
    bool operator!=(const CoordinateReferenceSystem& other) const { return !(*this == other); }

private:
    enum class Kind { Invalid, GeographicLatLon, GeographicLonLat, WebMercator };
    CoordinateReferenceSystem(Kind kind, const QString& identifier);

    Kind kind_;
    QString identifier_;
};

} // namespace OWS
