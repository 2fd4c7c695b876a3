/*
 * Reads WMS capabilities into a tree of layers and answers from it which CRSs a layer offers, then
 * writes GetMap URLs. initFromXml must run before the layer queries, which otherwise find nothing.
 * It hands each top Layer element to readLayer, which stores layers by index in layers_ and
 * registers the named ones in named_. offers and layerCRS follow the parent indices upwards to
 * collect what a layer inherits. getRequestMapUrl does not consult the tree: a caller that wants
 * layers and CRS checked calls getLayerCRS first.
 */
#include "WMS/Requester.h"

#include <MyException.h>

#include <QXmlStreamReader>

namespace WMS {

namespace {

const uint largestImage = 4096;

QString number(double value)
{
    // Fifteen significant digits keep metre coordinates well below a millimetre and still write
    // 0.1 as 0.1, where seventeen would show the binary rounding.
    return QString::number(value, 'g', 15);
}

} // namespace

Requester::Requester() = default;

Requester::~Requester() = default;

void Requester::GetRequestInfosFromUrl(const QString& url, QString& layers, QString& styles, QString& crs,
                                       QString& format)
{
    layers = queryItemValue(url, QStringLiteral("LAYERS"));
    styles = queryItemValue(url, QStringLiteral("STYLES"));
    crs = queryItemValue(url, QStringLiteral("CRS"));
    // An empty CRS item counts as missing here, so the SRS value is taken then too.
    if (crs.isEmpty())
        crs = queryItemValue(url, QStringLiteral("SRS"));
    format = queryItemValue(url, QStringLiteral("FORMAT"));
}

QString Requester::getUrlForGetCapabilities(const QString& url, const QString& version)
{
    return buildUrl(url, requestItemNames(),
                    {{QStringLiteral("SERVICE"), QStringLiteral("WMS")},
                     {QStringLiteral("REQUEST"), QStringLiteral("GetCapabilities")},
                     {QStringLiteral("VERSION"), version.isEmpty() ? QStringLiteral("1.3.0") : version}});
}

void Requester::initFromXml(const QString& document)
{
    layers_.clear();
    named_.clear();
    QXmlStreamReader reader(document);
    const bool started = reader.readNextStartElement();
    if (started &&
        (reader.name() == QLatin1String("WMS_Capabilities") || reader.name() == QLatin1String("WMT_MS_Capabilities"))) {
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("Capability")) {
                reader.skipCurrentElement();
                continue;
            }
            // Only Layer elements directly under Capability start a tree; readLayer consumes the
            // nested ones itself.
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("Layer"))
                    readLayer(reader);
                else
                    reader.skipCurrentElement();
            }
        }
    } else if (!reader.hasError()) {
        throw MyException(QStringLiteral("The document is not a WMS capabilities document."));
    }
    // The reader's loops end in the same way at an end tag and at an error, so only this check
    // tells a complete document from a broken one. Layers read before the error are dropped, so
    // that no partial description remains.
    if (reader.hasError()) {
        const QString text = QStringLiteral("The WMS capabilities are not well-formed XML (line %1): %2")
                                 .arg(reader.lineNumber())
                                 .arg(reader.errorString());
        layers_.clear();
        named_.clear();
        throw MyException(text);
    }
}

// Expects the reader on a Layer start tag and leaves it behind the matching end tag.
void Requester::readLayer(QXmlStreamReader& reader)
{
    // A loop over the open layers, innermost last, rather than a call per level: layers may
    // nest as deep as a document can.
    struct Open
    {
        // An index and not a pointer, because appending to layers_ may move its elements.
        int index;
        // Kept until the element ends, since the name is registered only then.
        QString name;
    };
    QVector<Open> open;
    auto start = [this, &open](int parent) {
        Layer layer;
        layer.parent = parent;
        layers_.append(layer);
        open.append(Open{layers_.size() - 1, QString()});
    };
    start(-1);
    while (!open.isEmpty()) {
        // The other branches consume their whole element, so a false result here means the end tag
        // of the innermost open layer. After an error each further call returns false as well,
        // which empties the stack and ends the loop.
        if (!reader.readNextStartElement()) {
            // The innermost layer ended (or the document broke off).
            const Open ended = open.takeLast();
            // When a name occurs twice, the layer that ends last wins; a parent therefore replaces
            // a child of the same name.
            if (!ended.name.isEmpty())
                named_.insert(ended.name, ended.index);
            continue;
        }
        const auto element = reader.name();
        if (element == QLatin1String("Name")) {
            open.last().name = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (element == QLatin1String("CRS") || element == QLatin1String("SRS")) {
            // WMS 1.1.1 allows several codes in one SRS element.
            const QStringList codes =
                reader.readElementText(QXmlStreamReader::SkipChildElements).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The reference holds only because nothing is appended to layers_ while it is in use.
            Layer& layer = layers_[open.last().index];
            for (const QString& code : codes) {
                const QString id = OWS::CoordinateReferenceSystem::readFullName(code);
                // The set makes the lookup in offers quick, while the list keeps the document's
                // order for layerCRS.
                if (!layer.crsSet.contains(id)) {
                    layer.crsSet.insert(id);
                    layer.crs << id;
                }
            }
        } else if (element == QLatin1String("Layer")) {
            // Child layers come after the parent's own CRSs in both versions' schemas.
            start(open.last().index);
        } else {
            reader.skipCurrentElement();
        }
    }
}

bool Requester::offers(int layer, const QString& identifier) const
{
    // A parent is stored before its children, so each step goes to a smaller index and the walk
    // ends at -1.
    for (int i = layer; i >= 0; i = layers_.at(i).parent)
        if (layers_.at(i).crsSet.contains(identifier))
            return true;
    return false;
}

QStringList Requester::layerNames() const
{
    // The hash gives its keys in no fixed order.
    QStringList names = named_.keys();
    names.sort();
    return names;
}

QStringList Requester::layerCRS(const QString& name) const
{
    const int found = named_.value(name, -1);
    QVector<int> chain;
    // Collects the layer first and its outermost ancestor last; the loop below runs backwards to
    // put the ancestors first. If the parent lists EPSG:4326 and the child EPSG:3857 and
    // EPSG:4326, the result is EPSG:4326, EPSG:3857. An unknown name starts at -1 and leaves the
    // chain empty.
    for (int i = found; i >= 0; i = layers_.at(i).parent)
        chain.append(i);
    QStringList result;
    QSet<QString> seen;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        for (const QString& id : layers_.at(*it).crs) {
            if (!seen.contains(id)) {
                seen.insert(id);
                result << id;
            }
        }
    }
    return result;
}

int Requester::getLayerCRS(OWS::CoordinateReferenceSystem& crs, const QString& layers, const QString& crsName) const
{
    const QStringList names = layers.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return 1;
    // The sets hold identifiers in readFullName form, so the name must take that form before it is
    // compared.
    const QString id = OWS::CoordinateReferenceSystem::readFullName(crsName);
    // The first name that fails decides the code: with an unknown layer ahead of one that lacks
    // the CRS, the result is 1, not 2.
    for (const QString& name : names) {
        const int found = named_.value(name.trimmed(), -1);
        if (found < 0)
            return 1;
        if (!offers(found, id))
            return 2;
    }
    // Comes last, so that 3 means the service offers the CRS for all the layers and only support
    // in this library is lacking.
    const OWS::CoordinateReferenceSystem found = OWS::CoordinateReferenceSystem::findCRS(id);
    if (!found.isValid())
        return 3;
    crs = found;
    return 0;
}

int Requester::getRequestMapUrl(QString& url, const GetMapParameters& parameters, const QString& sourceUrl,
                                const QMap<QString, QString>& extra) const
{
    // Cleared before sourceUrl is read, so the two arguments must not be the same string.
    url.clear();
    const OWS::CRSSortedBounds& box = parameters.boundingBox;
    if (parameters.layers.isEmpty() || !parameters.crs.isValid() || parameters.width < 1 ||
        parameters.width > largestImage || parameters.height < 1 || parameters.height > largestImage || !box.hasArea())
        return 1;
    // BBOX follows the CRS's own axis order: west 10, south 45, east 12, north 47 is written
    // 45,10,47,12 for EPSG:4326 and 10,45,12,47 for CRS:84.
    const QPointF low = parameters.crs.toUnsorted(QPointF(box.minX(), box.minY()));
    const QPointF high = parameters.crs.toUnsorted(QPointF(box.maxX(), box.maxY()));
    const QString bbox =
        QStringList{number(low.x()), number(low.y()), number(high.x()), number(high.y())}.join(QLatin1Char(','));
    QList<QPair<QString, QString>> items = {
        {QStringLiteral("SERVICE"), QStringLiteral("WMS")},
        {QStringLiteral("VERSION"), QStringLiteral("1.3.0")},
        {QStringLiteral("REQUEST"), QStringLiteral("GetMap")},
        {QStringLiteral("LAYERS"), parameters.layers},
        {QStringLiteral("STYLES"), parameters.styles},
        {QStringLiteral("CRS"), parameters.crs.identifier()},
        {QStringLiteral("BBOX"), bbox},
        {QStringLiteral("WIDTH"), QString::number(parameters.width)},
        {QStringLiteral("HEIGHT"), QString::number(parameters.height)},
        {QStringLiteral("FORMAT"), parameters.format.isEmpty() ? QStringLiteral("image/png") : parameters.format}};
    QStringList replaced = requestItemNames();
    // An extra item's name also joins the replaced ones, so that the source URL's item of that
    // name gives way to it instead of appearing beside it. The map hands the extras over in key
    // order.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        items.append({it.key(), it.value()});
        replaced << it.key();
    }
    url = buildUrl(sourceUrl, replaced, items);
    // The items are never empty here, so an empty text can only mean that buildUrl refused
    // sourceUrl.
    return url.isEmpty() ? 2 : 0;
}

} // namespace WMS
