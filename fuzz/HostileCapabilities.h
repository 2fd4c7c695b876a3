#pragma once

#include <QByteArray>
#include <QString>

namespace Orbiscan {
namespace Fuzz {

class FuzzRandom;

/*!
 * Capabilities documents for the harness's tile server: good ones, in the two reference systems
 * the maps draw, with random level counts, tile sizes and orders; good ones whose matrices are
 * absurd (corners, scales, sizes and counts no service should give); and documents that are not
 * what they say: broken, cut, huge, nested deep, with entities to expand, of the other service.
 *
 * A WMTS document describes \a layer with the matrix sets "geodetic" (EPSG:4326) and "mercator"
 * (EPSG:3857); a WMS one describes \a layer in CRS:84, EPSG:4326 and EPSG:3857.
 */
class HostileCapabilities
{
public:
    static QByteArray goodWmts(FuzzRandom& random, const QString& layer);
    static QByteArray goodWms(FuzzRandom& random, const QString& layer);
    //! A good WMTS document with absurd values in some of its matrices, or absurd matrices added.
    static QByteArray absurdWmts(FuzzRandom& random, const QString& layer, QString* label);
    //! A WMS document whose layer lists \a count reference systems.
    static QByteArray manyCrsWms(const QString& layer, int count);
    //! A WMS document whose layer lies \a depth layers deep.
    static QByteArray nestedWms(const QString& layer, int depth);

    /*!
     * One capabilities answer for a \a wmts or WMS service: good most of the time, otherwise any
     * of the hostile kinds. \a label names what it is.
     */
    static QByteArray document(FuzzRandom& random, bool wmts, const QString& layer, QString* label);
};

} // namespace Fuzz
} // namespace Orbiscan
