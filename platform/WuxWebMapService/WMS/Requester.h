#pragma once

#include "OWS/CoordinateReferenceSystem.h"
#include "OWS/Requester.h"
#include "WMS/GetMapParameters.h"

#include <QMap>
#include <QStringList>

class QXmlStreamReader;

namespace WMS {

/*!
 * \brief Client of an OGC WMS service: reads the request values a URL gives, parses the
 * capabilities (1.3.0, and 1.1.1 documents) and builds WMS 1.3.0 GetMap URLs.
 *
 * Life: constructed empty; initFromXml fills it once.
 */
class Requester : public OWS::Requester
{
public:
    Requester();
    ~Requester() override;

    /*!
     * \brief The request values of a URL, item names in any case, values percent-decoded.
     * \param url the service URL
     * \param[out] layers the LAYERS value
     * \param[out] styles the STYLES value
     * \param[out] crs the CRS value, or the SRS value when there is no CRS item
     * \param[out] format the FORMAT value
     */
    static void GetRequestInfosFromUrl(const QString& url, QString& layers, QString& styles, QString& crs,
                                       QString& format);

    /*!
     * \brief The GetCapabilities URL: the service URL with its request items replaced by
     * SERVICE=WMS, REQUEST=GetCapabilities and VERSION; other items are kept.
     * \param version the version to ask for; "1.3.0" when empty
     */
    static QString getUrlForGetCapabilities(const QString& url, const QString& version);

    /*!
     * \brief Parses a capabilities document; replaces what an earlier call read. Layers
     * inherit the CRSs of their parents.
     * \throws MyException when the text is not well-formed XML or not WMS capabilities
     */
    void initFromXml(const QString& document);

    //! \brief The named layers and the CRS identifiers each offers (readFullName form).
    const QMap<QString, QStringList>& layers() const { return layers_; }

    /*!
     * \brief The CRS in which the layers are to be requested.
     * \param[out] crs the CRS, found by its identifier; unchanged on failure
     * \param layers comma-separated layer names; every one must be described
     * \param crsName the CRS name the URL gave, in any usual spelling
     * \return 0 on success; 1 when a layer is not described or none is named; 2 when a layer
     * does not offer the CRS; 3 when the library does not support the CRS
     */
    int getLayerCRS(OWS::CoordinateReferenceSystem& crs, const QString& layers, const QString& crsName) const;

    /*!
     * \brief Builds a WMS 1.3.0 GetMap URL on the service URL, values percent-encoded, the BBOX
     * in the CRS's own axis order.
     * \param[out] url the request URL; empty on failure
     * \param parameters the map; layers, a valid CRS, a size of 1 to 4096 pixels and a box with
     * an area are required
     * \param sourceUrl the service URL the user gave; its items other than the request's stay
     * \param extra further items, appended after the request's
     * \return 0 on success, 1 for missing or unusable parameters, 2 for a source URL that is not valid
     */
    int getRequestMapUrl(QString& url, const GetMapParameters& parameters, const QString& sourceUrl,
                         const QMap<QString, QString>& extra) const;

private:
    void readLayer(QXmlStreamReader& reader, const QStringList& inherited);

    QMap<QString, QStringList> layers_;
};

} // namespace WMS
