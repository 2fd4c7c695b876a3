#pragma once

#include "OWS/Requester.h"
#include "WMTS/Description/Layer.h"
#include "WMTS/Description/TileMatrixSet.h"
#include "WMTS/GetTileParameters.h"

#include <QList>
#include <QMap>

class QXmlStreamReader;

namespace WMTS {

/*!
 * \brief Client of an OGC WMTS 1.0.0 service in KVP encoding: reads the layer and matrix set a
 * URL names, parses the capabilities and builds GetTile URLs.
 *
 * Life: constructed empty; initFromXml fills it once; the descriptions it hands out stay valid
 * until the next initFromXml or the end of the object.
 */
class Requester : public OWS::Requester
{
public:
    Requester();
    ~Requester() override;

    /*!
     * \brief The LAYER, STYLE and TILEMATRIXSET values of a URL (names in any case).
     * \param url the service URL
     * \param[out] layer the layer identifier, empty when absent
     * \param[out] style the style identifier, empty when absent
     * \param[out] tileMatrixSet the matrix set identifier, empty when absent
     */
    static void getRequestInfosFromPTMSUrl(const QString& url, QString& layer, QString& style, QString& tileMatrixSet);

    /*!
     * \brief The GetCapabilities URL: the service URL with its request items replaced by
     * SERVICE=WMTS, REQUEST=GetCapabilities and VERSION=1.0.0; other items are kept.
     */
    static QString getUrlForGetCapabilities(const QString& url);

    /*!
     * \brief Parses a capabilities document; replaces what an earlier call read.
     *
     * Tile matrices that cannot be drawn (tile size outside 1 to 4096, a scale denominator not
     * finite and positive, no columns or rows, a corner of fewer than two numbers, no
     * identifier) are dropped.
     * \throws MyException when the text is not well-formed XML or not WMTS capabilities
     */
    void initFromXml(const QString& document);

    //! \brief The layer of that identifier, or null.
    const Description::Layer* findLayer(const QString& identifier) const;
    //! \brief The tile matrix set of that identifier, or null.
    const Description::TileMatrixSet* findTileMatrixSet(const QString& identifier) const;

    const QList<Description::Layer>& layers() const { return layers_; }
    const QList<Description::TileMatrixSet>& tileMatrixSets() const { return tileMatrixSets_; }

    /*!
     * \brief Builds a GetTile URL on the service URL, values percent-encoded.
     * \param[out] url the request URL; empty on failure
     * \param parameters the tile; layer, matrix set, matrix and format must not be empty
     * \param sourceUrl the service URL the user gave; its items other than the request's stay
     * \param extra further items, appended after the request's
     * \return 0 on success, 1 for missing parameters, 2 for a source URL that is not valid
     */
    int getRequestMapUrl(QString& url, const GetTileParameters& parameters, const QString& sourceUrl,
                         const QMap<QString, QString>& extra) const;

private:
    void readContents(QXmlStreamReader& reader);
    void readLayer(QXmlStreamReader& reader);
    void readTileMatrixSet(QXmlStreamReader& reader);

    QList<Description::Layer> layers_;
    QList<Description::TileMatrixSet> tileMatrixSets_;
};

} // namespace WMTS
