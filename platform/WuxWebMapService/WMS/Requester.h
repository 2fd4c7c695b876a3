#pragma once

#include "OWS/CoordinateReferenceSystem.h"
#include "OWS/Requester.h"
#include "WMS/GetMapParameters.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVector>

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

    //! \brief The names of the layers described, sorted.
    QStringList layerNames() const;
    //! \brief Whether a layer of that name is described.
    bool hasLayer(const QString& name) const { return named_.contains(name); }
    /*!
     * \brief The CRS identifiers (readFullName form) a layer offers: its ancestors' first, from
     * the outermost, then its own, each once; empty for a layer not described.
     */
    QStringList layerCRS(const QString& name) const;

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
    //! One Layer element: its parent's index (-1 at the top) and the CRSs it adds.
    struct Layer
    {
        int parent = -1;
        QStringList crs;
        QSet<QString> crsSet;
    };

    //! Reads a Layer element and the layers nested in it, from its start on.
    void readLayer(QXmlStreamReader& reader);
    bool offers(int layer, const QString& identifier) const;

    // Every Layer element, named or not (the unnamed ones pass their CRSs on), and the named
    // ones by name: a child refers to its parent instead of copying what it inherits, so that
    // the description stays as large as the document whatever its nesting.
    QVector<Layer> layers_;
    QHash<QString, int> named_;
};

} // namespace WMS
