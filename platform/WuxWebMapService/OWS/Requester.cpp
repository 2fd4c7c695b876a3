/*
 * Takes service URLs apart and puts request URLs together, without any state of its own. Reading
 * goes through queryItemValue, on which getServiceType and getUrlRoot rest. Writing goes through
 * buildUrl, which decodes the source's items, drops the replaced ones and encodes the rest again
 * together with the new items. Both directions split the query while it is still encoded, so that
 * an encoded separator inside a value stays part of that value.
 */
#include "OWS/Requester.h"

#include <QUrl>
#include <QUrlQuery>

namespace OWS {

Requester::~Requester() = default;

QString Requester::queryItemValue(const QString& url, const QString& name)
{
    // Splitting the encoded query first matters: in LAYERS=a%26b the %26 must not end the item,
    // and the value becomes a&b only when the items are read.
    const QUrlQuery query(QUrl(url).query(QUrl::FullyEncoded));
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto& item : items)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    return QString();
}

int Requester::getServiceType(const QString& url)
{
    const QString service = queryItemValue(url, QStringLiteral("SERVICE")).trimmed();
    if (service.compare(QLatin1String("WMS"), Qt::CaseInsensitive) == 0)
        return WMS;
    if (service.compare(QLatin1String("WMTS"), Qt::CaseInsensitive) == 0)
        return WMTS;
    return UNKNOWN;
}

QString Requester::getUrlRoot(const QString& url)
{
    const QUrl parsed(url);
    QString root =
        parsed.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded);
    // The values are decoded and then encoded again, so that different escapes of one value, such
    // as a%2Db and a-b, give the same root. A missing item leaves its name with nothing after the
    // equals sign.
    if (getServiceType(url) == WMTS) {
        // Separators that cannot occur unencoded in the root keep the three values apart.
        root += QStringLiteral("?LAYER=") +
                QString::fromLatin1(QUrl::toPercentEncoding(queryItemValue(url, QStringLiteral("LAYER")))) +
                QStringLiteral("&STYLE=") +
                QString::fromLatin1(QUrl::toPercentEncoding(queryItemValue(url, QStringLiteral("STYLE")))) +
                QStringLiteral("&TILEMATRIXSET=") +
                QString::fromLatin1(QUrl::toPercentEncoding(queryItemValue(url, QStringLiteral("TILEMATRIXSET"))));
    }
    return root;
}

QString Requester::displayUrl(const QString& url)
{
    return QUrl(url).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded);
}

QString Requester::buildUrl(const QString& sourceUrl, const QStringList& replaced,
                            const QList<QPair<QString, QString>>& items)
{
    // Strict mode refuses malformed input instead of repairing it, and a text without a scheme,
    // such as a bare host name, is refused as well.
    const QUrl source(sourceUrl, QUrl::StrictMode);
    if (!source.isValid() || source.scheme().isEmpty())
        return QString();
    // User-info stays in, unlike in displayUrl, so the result may carry a password and is not
    // meant for a log line.
    QString result = source.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded);
    QStringList parts;
    const QUrlQuery query(source.query(QUrl::FullyEncoded));
    const auto kept = query.queryItems(QUrl::FullyDecoded);
    for (const auto& item : kept) {
        // Items that survive keep their order and their duplicates; one without a name, as a
        // doubled ampersand leaves behind, is dropped.
        if (item.first.isEmpty() || replaced.contains(item.first, Qt::CaseInsensitive))
            continue;
        parts << QString::fromLatin1(QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second));
    }
    // New items follow the kept ones and are not checked against each other, so a name given twice
    // is written twice.
    for (const auto& item : items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second));
    if (!parts.isEmpty())
        result += QLatin1Char('?') + parts.join(QLatin1Char('&'));
    return result;
}

const QStringList& Requester::requestItemNames()
{
    static const QStringList names = {
        QStringLiteral("SERVICE"), QStringLiteral("VERSION"),       QStringLiteral("REQUEST"),
        QStringLiteral("LAYERS"),  QStringLiteral("STYLES"),        QStringLiteral("CRS"),
        QStringLiteral("SRS"),     QStringLiteral("BBOX"),          QStringLiteral("WIDTH"),
        QStringLiteral("HEIGHT"),  QStringLiteral("FORMAT"),        QStringLiteral("LAYER"),
        QStringLiteral("STYLE"),   QStringLiteral("TILEMATRIXSET"), QStringLiteral("TILEMATRIX"),
        QStringLiteral("TILEROW"), QStringLiteral("TILECOL")};
    return names;
}

} // namespace OWS
