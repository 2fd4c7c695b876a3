/*
 * Parses WMTS capabilities XML into layers and tile matrix sets, and builds the URLs that ask a
 * service for capabilities and tiles. Parsing is a descent over one shared QXmlStreamReader: a
 * read method starts on its element's start tag and ends on the matching end tag, so its caller's
 * loop can go on with the next sibling. The results gather in two lists, which the find methods
 * search. Building a tile URL does not consult these lists; it only checks that the required
 * values are present.
 */
#include "WMTS/Requester.h"

#include <MyException.h>

#include <QXmlStreamReader>

#include <cmath>

namespace WMTS {

namespace {

const uint largestTile = 4096;

// Leaves the reader on the element's end tag, as the callers' loops need. Text inside nested
// elements is left out, and the indentation around a value is trimmed so that identifiers compare
// equal.
QString readText(QXmlStreamReader& reader)
{
    return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

// Text such as "-1" or "256.0" gives 0, which isDrawable refuses. A bad number thus costs one
// matrix and not the whole document.
uint readUInt(QXmlStreamReader& reader)
{
    bool ok = false;
    const uint value = readText(reader).toUInt(&ok);
    return ok ? value : 0;
}

// All or nothing: "-180 90" gives two numbers, but "-180 x" gives an empty list, so that
// isDrawable drops the matrix instead of a wrong value moving into the place of a bad one.
QVector<double> readNumbers(QXmlStreamReader& reader)
{
    QVector<double> numbers;
    const QStringList parts = readText(reader).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return QVector<double>();
        numbers << value;
    }
    return numbers;
}

bool isDrawable(const Description::TileMatrix& m)
{
    // The finite test is needed beside the comparison, since infinity is also greater than 0. Two
    // corner numbers are the minimum, so users may index 0 and 1. The identifier is required
    // because getRequestMapUrl refuses an empty one.
    return !m.identifier().isEmpty() && m.tileWidth() >= 1 && m.tileWidth() <= largestTile && m.tileHeight() >= 1 &&
           m.tileHeight() <= largestTile && std::isfinite(m.scaleDenominator()) && m.scaleDenominator() > 0.0 &&
           m.matrixWidth() > 0 && m.matrixHeight() > 0 && m.topLeftCorner().size() >= 2;
}

} // namespace

Requester::Requester() = default;

Requester::~Requester() = default;

void Requester::getRequestInfosFromPTMSUrl(const QString& url, QString& layer, QString& style, QString& tileMatrixSet)
{
    layer = queryItemValue(url, QStringLiteral("LAYER"));
    style = queryItemValue(url, QStringLiteral("STYLE"));
    tileMatrixSet = queryItemValue(url, QStringLiteral("TILEMATRIXSET"));
}

QString Requester::getUrlForGetCapabilities(const QString& url)
{
    return buildUrl(url, requestItemNames(),
                    {{QStringLiteral("SERVICE"), QStringLiteral("WMTS")},
                     {QStringLiteral("REQUEST"), QStringLiteral("GetCapabilities")},
                     {QStringLiteral("VERSION"), QStringLiteral("1.0.0")}});
}

void Requester::initFromXml(const QString& document)
{
    // Cleared before anything is read, so a call that throws leaves both lists empty and not with
    // the former document's content.
    layers_.clear();
    tileMatrixSets_.clear();
    QXmlStreamReader reader(document);
    // The name is compared without its namespace prefix. When the text breaks before a root
    // element is found, the reader already holds an error, and the check at the end reports it
    // with its line.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Capabilities")) {
        if (!reader.hasError())
            throw MyException(QStringLiteral("The document is not a WMTS capabilities document."));
    } else {
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Contents"))
                readContents(reader);
            else
                reader.skipCurrentElement();
        }
    }
    // On an XML error readNextStartElement returns false, so the nested loops simply run out and
    // the error has to be looked for here.
    if (reader.hasError()) {
        const QString text = QStringLiteral("The WMTS capabilities are not well-formed XML (line %1): %2")
                                 .arg(reader.lineNumber())
                                 .arg(reader.errorString());
        // Without this, a document cut off in its second layer would leave the first one for
        // findLayer to return.
        layers_.clear();
        tileMatrixSets_.clear();
        throw MyException(text);
    }
}

void Requester::readContents(QXmlStreamReader& reader)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Layer"))
            readLayer(reader);
        else if (reader.name() == QLatin1String("TileMatrixSet"))
            readTileMatrixSet(reader);
        else
            reader.skipCurrentElement();
    }
}

void Requester::readLayer(QXmlStreamReader& reader)
{
    // Collected locally and appended at the end, because the identifier may come after other
    // children.
    Description::Layer layer;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Identifier")) {
            layer.setIdentifier(readText(reader));
        } else if (reader.name() == QLatin1String("Format")) {
            layer.addFormat(readText(reader));
        } else if (reader.name() == QLatin1String("Style")) {
            // A nested loop, because a style has an Identifier of its own: it goes to the style
            // list and must not overwrite the layer's.
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("Identifier"))
                    layer.addStyle(readText(reader));
                else
                    reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("TileMatrixSetLink")) {
            // Only the name of the set is kept. The set itself may come later in the document or
            // not at all, so findTileMatrixSet can return null for a link.
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("TileMatrixSet"))
                    layer.addTileMatrixSetLink(readText(reader));
                else
                    reader.skipCurrentElement();
            }
        } else {
            // Skipping keeps the loop on direct children. Otherwise it would step into the unknown
            // element and take that element's end tag for the layer's.
            reader.skipCurrentElement();
        }
    }
    // A layer without an identifier could not be named in a request, so it is dropped.
    if (!layer.identifier().isEmpty())
        layers_.append(layer);
}

void Requester::readTileMatrixSet(QXmlStreamReader& reader)
{
    Description::TileMatrixSet set;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Identifier")) {
            set.setIdentifier(readText(reader));
        } else if (reader.name() == QLatin1String("SupportedCRS")) {
            set.setSupportedCRS(readText(reader));
        } else if (reader.name() == QLatin1String("TileMatrix")) {
            // Starts from zeros for each element, so a child missing from the document fails
            // isDrawable like a bad one.
            Description::TileMatrix matrix;
            while (reader.readNextStartElement()) {
                // Refers to the reader's current element, so it is compared only before a branch
                // reads on.
                const auto name = reader.name();
                if (name == QLatin1String("Identifier")) {
                    matrix.setIdentifier(readText(reader));
                } else if (name == QLatin1String("ScaleDenominator")) {
                    bool ok = false;
                    const double value = readText(reader).toDouble(&ok);
                    // "inf" and "nan" can convert successfully and get through here; the finite
                    // test in isDrawable stops them.
                    matrix.setScaleDenominator(ok ? value : 0.0);
                } else if (name == QLatin1String("TopLeftCorner")) {
                    matrix.setTopLeftCorner(readNumbers(reader));
                } else if (name == QLatin1String("TileWidth")) {
                    matrix.setTileWidth(readUInt(reader));
                } else if (name == QLatin1String("TileHeight")) {
                    matrix.setTileHeight(readUInt(reader));
                } else if (name == QLatin1String("MatrixWidth")) {
                    matrix.setMatrixWidth(readUInt(reader));
                } else if (name == QLatin1String("MatrixHeight")) {
                    matrix.setMatrixHeight(readUInt(reader));
                } else {
                    reader.skipCurrentElement();
                }
            }
            if (isDrawable(matrix))
                set.addTileMatrix(matrix);
        } else {
            reader.skipCurrentElement();
        }
    }
    // A set whose matrices were all dropped is still kept, with an empty list.
    if (!set.identifier().isEmpty())
        tileMatrixSets_.append(set);
}

// The comparison is case-sensitive, and the first of several equal identifiers wins. The pointer
// leads into layers_, so it must not be kept across initFromXml.
const Description::Layer* Requester::findLayer(const QString& identifier) const
{
    for (const auto& layer : layers_)
        if (layer.identifier() == identifier)
            return &layer;
    return nullptr;
}

const Description::TileMatrixSet* Requester::findTileMatrixSet(const QString& identifier) const
{
    for (const auto& set : tileMatrixSets_)
        if (set.identifier() == identifier)
            return &set;
    return nullptr;
}

int Requester::getRequestMapUrl(QString& url, const GetTileParameters& parameters, const QString& sourceUrl,
                                const QMap<QString, QString>& extra) const
{
    url.clear();
    // The style is not tested, as it may be empty. Row and column are not compared with the size
    // of the matrix; that is up to the caller.
    if (parameters.layer.isEmpty() || parameters.tileMatrixSet.isEmpty() || parameters.tileMatrix.isEmpty() ||
        parameters.format.isEmpty())
        return 1;
    QList<QPair<QString, QString>> items = {{QStringLiteral("SERVICE"), QStringLiteral("WMTS")},
                                            {QStringLiteral("REQUEST"), QStringLiteral("GetTile")},
                                            {QStringLiteral("VERSION"), QStringLiteral("1.0.0")},
                                            {QStringLiteral("LAYER"), parameters.layer},
                                            {QStringLiteral("STYLE"), parameters.style},
                                            {QStringLiteral("FORMAT"), parameters.format},
                                            {QStringLiteral("TILEMATRIXSET"), parameters.tileMatrixSet},
                                            {QStringLiteral("TILEMATRIX"), parameters.tileMatrix},
                                            {QStringLiteral("TILEROW"), QString::number(parameters.row)},
                                            {QStringLiteral("TILECOL"), QString::number(parameters.column)}};
    // The names of the extra items join those to be replaced, so a source URL with TIME=a and an
    // extra TIME=b asks for b only.
    QStringList replaced = requestItemNames();
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        items.append({it.key(), it.value()});
        replaced << it.key();
    }
    url = buildUrl(sourceUrl, replaced, items);
    return url.isEmpty() ? 2 : 0;
}

} // namespace WMTS
