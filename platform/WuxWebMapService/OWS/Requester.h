#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace OWS {

/*!
 * \brief What the WMS and WMTS clients share: reading a service URL's key-value items and
 * building request URLs on it.
 *
 * Item names match in any letter case (WMS and WMTS KVP names are case-insensitive); values are
 * returned percent-decoded. Requests are always built on the URL the user gave, never on an
 * address a capabilities document names: a document from the network cannot redirect them.
 */
class Requester
{
public:
    //! \brief Service types as getServiceType returns them.
    enum ServiceType { UNKNOWN = -1, WMS = 0, WMTS = 1 };

    virtual ~Requester();

    /*!
     * \brief The service a URL addresses, from its SERVICE item (name and value in any case).
     * \return WMS (0), WMTS (1), or UNKNOWN (-1) when the item is missing or names another service
     */
    static int getServiceType(const QString& url);

    /*!
     * \brief A stable text that identifies a service and, for WMTS, the layer it shows.
     *
     * The scheme, host, port and path of the URL, without user-info, query and fragment; for a
     * WMTS URL followed by its LAYER, STYLE and TILEMATRIXSET values, so that two layers of one
     * service do not pass for one. The same URL always gives the same root.
     */
    static QString getUrlRoot(const QString& url);

    /*!
     * \brief The percent-decoded value of a URL's query item.
     * \param name the item name, matched in any letter case; the first match wins
     * \return the value, or an empty text when the URL has no such item
     */
    static QString queryItemValue(const QString& url, const QString& name);

    /*!
     * \brief A URL fit for a log line: without user-info, query and fragment, since those may
     * carry passwords and keys.
     */
    static QString displayUrl(const QString& url);

protected:
    /*!
     * \brief A request URL on \a sourceUrl: its query items minus those named in \a replaced
     * (any case), then \a items, each name and value percent-encoded.
     * \return the URL in encoded form, or an empty text when \a sourceUrl is not a valid URL
     */
    static QString buildUrl(const QString& sourceUrl, const QStringList& replaced,
                            const QList<QPair<QString, QString>>& items);

    //! \brief The request item names of both services, which capabilities requests replace.
    static const QStringList& requestItemNames();
};

} // namespace OWS
