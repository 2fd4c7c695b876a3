/*
 * Builds in memory the XML with which a test map server describes its layers, from well-formed to
 * badly broken. For a mixed answer, document draws a kind from the generator it is handed, writes
 * the kind's name through label and returns the bytes. Tile matrices stay strings until matrixXml
 * writes them, so an absurd value can stand where a number belongs. Several damaged kinds start
 * from a good document and change its bytes, and the big nested or padded ones go through MadeOnce
 * under a key.
 */
#include "HostileCapabilities.h"

#include "FuzzRandom.h"
#include "HostileImages.h"
#include "MadeOnce.h"

#include <QStringList>

#include <cmath>

namespace Orbiscan {
namespace Fuzz {

namespace {

// The scale denominators of one 256-pixel tile for the whole world at level 0 (OGC's
// well-known scale sets): the geodetic one for 180 degrees a tile, the mercator one for the
// whole square.
const double geodeticScale = 279541132.0143589;
const double mercatorScale = 559082264.0287178;
// Easting, then northing, in metres: pi times 6378137 to the west and to the north. Kept as text
// so that the digits go out as written here.
const char* const mercatorCorner = "-20037508.3427892 20037508.3427892";

// One TileMatrix element as text. The order of the fields is also the numbering 0 to 6 shared by
// absurdField, setField and the names in absurdWmts, so all four must change together.
struct Matrix
{
    QString identifier;
    QString scale;
    QString corner;
    QString tileWidth;
    QString tileHeight;
    QString matrixWidth;
    QString matrixHeight;
};

// Seventeen significant digits bring a double back unchanged when the text is read again; fewer
// could shift a scale slightly.
QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// Gives at least one matrix, which absurdWmts relies on when it takes the first of the list.
QList<Matrix> goodMatrices(FuzzRandom& random, bool mercator)
{
    const int levels = int(1 + random.below(random.chance(4) ? 24 : 8));
    const int tile = random.chance(4) ? 512 : 256;
    const QString prefix = random.oneOf(QStringList{"", "", "EPSG:4326:", "L", "level ", "é"});
    QList<Matrix> matrices;
    for (int l = 0; l < levels; ++l) {
        Matrix m;
        m.identifier = prefix + QString::number(l);
        // Each level halves the denominator. A 512-pixel tile halves it once more, so that it
        // covers the same ground as a 256-pixel one and the matrix counts below need no change:
        // mercator level 1 with 512 pixels gives 559082264.03 / 2 / 2 = 139770566.01.
        const double scale = (mercator ? mercatorScale : geodeticScale) / std::ldexp(1.0, l) * 256.0 / tile;
        m.scale = number(scale);
        m.corner = mercator ? QString::fromLatin1(mercatorCorner) : QStringLiteral("90 -180");
        m.tileWidth = m.tileHeight = QString::number(tile);
        // Two geodetic tiles of 180 degrees span the world at level 0, one mercator tile does: at
        // level 3 that makes 16 x 8 geodetic tiles and 8 x 8 mercator ones.
        m.matrixWidth = QString::number(quint64(mercator ? 1 : 2) << l);
        m.matrixHeight = QString::number(quint64(1) << l);
        matrices << m;
    }
    // Turned round, the list begins with its finest level, so the first matrix isn't always level
    // 0.
    if (random.chance(2))
        std::reverse(matrices.begin(), matrices.end());
    return matrices;
}

QString matrixXml(const Matrix& m)
{
    // One arg call with all the values fills the places in a single pass. Chained calls would take
    // the "%2" inside an identifier such as "%2e%2e" for a place to fill. Only the identifier is
    // escaped; the other fields go in as they stand and must hold no markup.
    return QStringLiteral("<TileMatrix><ows:Identifier>%1</ows:Identifier><ScaleDenominator>%2</ScaleDenominator>"
                          "<TopLeftCorner>%3</TopLeftCorner><TileWidth>%4</TileWidth><TileHeight>%5</TileHeight>"
                          "<MatrixWidth>%6</MatrixWidth><MatrixHeight>%7</MatrixHeight></TileMatrix>")
        .arg(m.identifier.toHtmlEscaped(), m.scale, m.corner, m.tileWidth, m.tileHeight, m.matrixWidth, m.matrixHeight);
}

QByteArray wmtsDocument(const QString& layer, const QList<Matrix>& geodetic, const QList<Matrix>& mercator,
                        const QString& geodeticCrs = QStringLiteral("urn:ogc:def:crs:EPSG::4326"))
{
    QString sets;
    // Pairs each set's name with a pointer to its list, so the lists aren't copied. The names must
    // match the two TileMatrixSetLink elements written into the layer below.
    for (const auto& pair :
         {qMakePair(QStringLiteral("geodetic"), &geodetic), qMakePair(QStringLiteral("mercator"), &mercator)}) {
        sets +=
            QStringLiteral("<TileMatrixSet><ows:Identifier>%1</ows:Identifier><ows:SupportedCRS>%2</ows:SupportedCRS>")
                .arg(pair.first, pair.first == QLatin1String("geodetic") ? geodeticCrs : QStringLiteral("EPSG:3857"));
        for (const Matrix& m : *pair.second)
            sets += matrixXml(m);
        sets += QStringLiteral("</TileMatrixSet>");
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Capabilities xmlns=\"http://www.opengis.net/"
                          "wmts/1.0\" xmlns:ows=\"http://www.opengis.net/ows/1.1\" version=\"1.0.0\"><Contents><Layer>"
                          "<ows:Identifier>%1</ows:Identifier><Style isDefault=\"true\"><ows:Identifier>default</"
                          "ows:Identifier></Style><Format>image/png</Format><TileMatrixSetLink><TileMatrixSet>geodetic"
                          "</TileMatrixSet></TileMatrixSetLink><TileMatrixSetLink><TileMatrixSet>mercator</"
                          "TileMatrixSet></TileMatrixSetLink></Layer>%2</Contents></Capabilities>\n")
        .arg(layer.toHtmlEscaped(), sets)
        .toUtf8();
}

// The inner text goes in unescaped, since it is markup already; callers escape a layer name
// themselves where it needs it. Version 1.1.1 has another root element and no namespace.
QByteArray wmsDocument(const QString& inner, bool version111)
{
    if (version111)
        return QStringLiteral("<?xml version=\"1.0\"?>\n<WMT_MS_Capabilities version=\"1.1.1\"><Service><Name>OGC:WMS"
                              "</Name></Service><Capability>%1</Capability></WMT_MS_Capabilities>\n")
            .arg(inner)
            .toUtf8();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WMS_Capabilities version=\"1.3.0\" "
                          "xmlns=\"http://www.opengis.net/wms\"><Service><Name>WMS</Name></Service><Capability>"
                          "<Request/>%1</Capability></WMS_Capabilities>\n")
        .arg(inner)
        .toUtf8();
}

QString crsElements(const QStringList& codes, bool version111)
{
    QString text;
    // WMS 1.1.1 calls the element SRS, 1.3.0 calls it CRS. The flag must be the one given to
    // wmsDocument, or the layer's codes sit under a name foreign to the document's version.
    const QString element = version111 ? QStringLiteral("SRS") : QStringLiteral("CRS");
    for (const QString& code : codes)
        text += QStringLiteral("<%1>%2</%1>").arg(element, code);
    return text;
}

// Absurd values of the fields of a matrix; what a service should never say.
QString absurdField(FuzzRandom& random, int field)
{
    switch (field) {
    case 0:
        return random.oneOf(
            QStringList{"", QString(5000, QLatin1Char('m')), "../../..", "a/b", "%2e%2e", "\t", "&amp;x=1", "0"});
    // Scales at the edges of a double, from its smallest positive value 5e-324 to its largest,
    // along with zero, a negative, words for no number and an empty text.
    case 1:
        return random.oneOf(QStringList{"1e-10", "1e-300", "5e-324", "0", "-1", "1e300", "1.7976931348623157e308",
                                        "nan", "inf", "-inf", "x", ""});
    // Besides extreme numbers, corners of the wrong shape: one number, three numbers, none, and a
    // comma instead of the space.
    case 2:
        return random.oneOf(QStringList{"1e300 -1e300", "90 -1e12", "-1e12 90", "nan nan", "inf -inf", "-180", "",
                                        "1e308 1e308", "90 -180 7", "4.9e-324 -4.9e-324", "90,-180"});
    case 3:
    case 4:
        return random.oneOf(
            QStringList{"0", "1", "2", "15", "16", "4096", "4097", "16000", "65536", "4294967295", "4294967296", "-1"});
    default:
        // Pairs on both sides of the 32-bit limits: 2147483647 and 2147483648 for signed integers,
        // 4294967295 and 4294967296 for unsigned ones. "1e6" is a number to a parser of doubles
        // but not to a plain integer one.
        return random.oneOf(
            QStringList{"0", "1", "2147483647", "2147483648", "4294967295", "4294967296", "1000000", "-1", "1e6"});
    }
}

// The field must be 0 to 6; it indexes the table of pointers directly.
void setField(Matrix& m, int field, const QString& value)
{
    QString* fields[] = {&m.identifier, &m.scale,       &m.corner,      &m.tileWidth,
                         &m.tileHeight, &m.matrixWidth, &m.matrixHeight};
    *fields[field] = value;
}

QByteArray entityExpansion(bool wmts)
{
    // Entity a0 holds 3 characters and each of a1 to a9 names the one before it ten times, so a9
    // stands for 10^9 copies, 3 * 10^9 characters, out of a document of a few hundred bytes.
    QString entities = QStringLiteral("<!ENTITY a0 \"lol\">");
    for (int i = 1; i < 10; ++i)
        entities +=
            QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(i).arg(i - 1);
    const QString root = wmts ? QStringLiteral("Capabilities") : QStringLiteral("WMS_Capabilities");
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<!DOCTYPE %1 [%2]>\n<%1 xmlns:ows=\"http://www.opengis.net/ows/1.1\">"
               "<Contents><Layer><ows:Identifier>&a9;</ows:Identifier></Layer></Contents><Capability>"
               "<Layer><Name>&a9;</Name></Layer></Capability></%1>\n")
        .arg(root, entities)
        .toUtf8();
}

QByteArray externalEntity(bool wmts, const QString& target)
{
    // The body carries both a WMTS and a WMS layer, so only the root element depends on the
    // service. The target sits between double quotes unescaped and must contain none.
    const QString root = wmts ? QStringLiteral("Capabilities") : QStringLiteral("WMS_Capabilities");
    return QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE %1 [<!ENTITY x SYSTEM \"%2\">]>\n<%1 xmlns:ows=\"http://"
                          "www.opengis.net/ows/1.1\"><Contents><Layer><ows:Identifier>&x;</ows:Identifier></Layer>"
                          "</Contents><Capability><Layer><Name>&x;</Name><CRS>EPSG:4326</CRS></Layer></Capability>"
                          "</%1>\n")
        .arg(root, target)
        .toUtf8();
}

} // namespace

// The two sets are drawn separately, so they may differ in level count, tile size, identifier
// prefix and order.
QByteArray HostileCapabilities::goodWmts(FuzzRandom& random, const QString& layer)
{
    return wmtsDocument(layer, goodMatrices(random, false), goodMatrices(random, true));
}

QByteArray HostileCapabilities::goodWms(FuzzRandom& random, const QString& layer)
{
    const bool version111 = random.chance(4);
    const QStringList codes{"CRS:84", "EPSG:4326", "EPSG:3857"};
    // The codes on the layer itself, or inherited from a root layer.
    const bool inherited = random.chance(2);
    const QString named = QStringLiteral("<Layer><Name>%1</Name><Title>t</Title>%2</Layer>")
                              .arg(layer.toHtmlEscaped(), inherited ? QString() : crsElements(codes, version111));
    // The codes stand in exactly one place: on the root layer when inherited, otherwise on the
    // named one. A reader that ignores inheritance finds no reference system for the layer in the
    // first case.
    return wmsDocument(QStringLiteral("<Layer><Title>root</Title>%1%2</Layer>")
                           .arg(inherited ? crsElements(codes, version111) : QString(), named),
                       version111);
}

QByteArray HostileCapabilities::absurdWmts(FuzzRandom& random, const QString& layer, QString* label)
{
    QList<Matrix> geodetic = goodMatrices(random, false);
    QList<Matrix> mercator = goodMatrices(random, true);
    QStringList what;
    // Draws 2 and 3 add no matrices, which leaves the field changes further down to act on a list
    // of ordinary length.
    switch (random.below(4)) {
    case 0: {
        // Many matrices: every one of them valid, most far too fine.
        const int count = int(random.oneOf(QList<quint64>{200, 2000, 20000}));
        // Each step makes the scale 1 percent finer. At the last of 20000 it has been divided by
        // about 10^86, which leaves roughly 1e-78, still a positive double. Identifiers m0, m1 and
        // so on stay distinct.
        for (int i = 0; i < count; ++i) {
            Matrix m = geodetic.first();
            m.identifier = QStringLiteral("m%1").arg(i);
            m.scale = number(geodeticScale / std::pow(1.01, i));
            geodetic << m;
        }
        what << QStringLiteral("%1 more matrices").arg(count);
        break;
    }
    // The matrix is copied, not referred to, since appending may move the list's storage.
    case 1: {
        // Every matrix the same.
        const Matrix m = geodetic.first();
        // Counting down to 0 inclusive appends 1 to 50 copies, identifier included.
        for (int i = int(random.below(50)); i >= 0; --i)
            geodetic << m;
        what << QStringLiteral("repeated matrices");
        break;
    }
    default:
        break;
    }
    // One to four changes, each to one field of one matrix. The same field may be drawn twice;
    // then the later value stands, while the label names both.
    for (int changes = int(1 + random.below(4)); changes > 0; --changes) {
        QList<Matrix>& set = random.chance(2) ? geodetic : mercator;
        if (set.isEmpty())
            continue;
        Matrix& m = set[int(random.below(quint64(set.size())))];
        const int field = int(random.below(7));
        const QString value = absurdField(random, field);
        setField(m, field, value);
        static const char* const names[] = {"identifier",  "scale",        "corner",       "tile width",
                                            "tile height", "matrix width", "matrix height"};
        // Cut to 20 characters because an absurd identifier can be 5000 long.
        what << QStringLiteral("%1 \"%2\"").arg(QLatin1String(names[field]), value.left(20));
    }
    const QString crs =
        random.chance(5)
            ? random.oneOf(QStringList{"EPSG:99999", "", "urn:ogc:def:crs:EPSG::0", "EPSG:4326 EPSG:3857", "CRS:84"})
            : QStringLiteral("urn:ogc:def:crs:EPSG::4326");
    if (crs != QLatin1String("urn:ogc:def:crs:EPSG::4326"))
        what << QStringLiteral("geodetic set in \"%1\"").arg(crs);
    *label = QStringLiteral("absurd matrices: ") + what.join(QStringLiteral(", "));
    return wmtsDocument(layer, geodetic, mercator, crs);
}

QByteArray HostileCapabilities::manyCrsWms(const QString& layer, int count)
{
    // The key holds the layer and the count, the only things the bytes depend on; a further
    // parameter would have to join it.
    return MadeOnce::get(QStringLiteral("many crs %1 %2").arg(layer).arg(count), [=] {
        QByteArray codes;
        codes.reserve(count * 12);
        // Codes start at 100000 and are all different. EPSG:3857 follows the last of them, so a
        // reader looking for it has to pass the whole list. With 1200000 codes the elements come
        // to 26.7 million bytes.
        for (int i = 0; i < count; ++i)
            codes += "<CRS>EPSG:" + QByteArray::number(100000 + i) + "</CRS>";
        return wmsDocument(QStringLiteral("<Layer><Name>%1</Name><CRS>EPSG:4326</CRS>").arg(layer) +
                               QString::fromLatin1(codes) + QStringLiteral("<CRS>EPSG:3857</CRS></Layer>"),
                           false);
    });
}

QByteArray HostileCapabilities::nestedWms(const QString& layer, int depth)
{
    return MadeOnce::get(QStringLiteral("nested %1 %2").arg(layer).arg(depth), [=] {
        QByteArray open;
        QByteArray close;
        // The opening and closing tags grow together, which keeps the document well-formed. At 35
        // bytes a level, a depth of 100000 takes 3.5 million bytes. The named layer has no code of
        // its own and inherits EPSG:4326.
        for (int i = 0; i < depth; ++i) {
            open += "<Layer><CRS>EPSG:4326</CRS>";
            close += "</Layer>";
        }
        return wmsDocument(QString::fromLatin1(open) + QStringLiteral("<Layer><Name>%1</Name></Layer>").arg(layer) +
                               QString::fromLatin1(close),
                           false);
    });
}

QByteArray HostileCapabilities::document(FuzzRandom& random, bool wmts, const QString& layer, QString* label)
{
    // Picks 0 to 44 give a good document and, for WMTS only, 45 to 59 absurd matrices. For WMS
    // those fifteen fall through to the kinds below.
    const int pick = int(random.below(100));
    if (pick < 45) {
        *label = QStringLiteral("good");
        return wmts ? goodWmts(random, layer) : goodWms(random, layer);
    }
    if (pick < 60 && wmts)
        return absurdWmts(random, layer, label);
    // Made before the kind is drawn, since many kinds start from it; those that don't leave it
    // unused.
    const QByteArray good = wmts ? goodWmts(random, layer) : goodWms(random, layer);
    switch (random.below(16)) {
    case 0:
        *label = QStringLiteral("cut document");
        return HostileImages::truncated(good, random);
    case 1: {
        QByteArray bytes = good;
        // Changes 1 to 30 places. A place may come up twice or get the value it had, so the number
        // of bytes that differ can be lower.
        for (int i = int(random.below(30)); i >= 0; --i)
            bytes[int(random.below(quint64(bytes.size())))] = char(random.below(256));
        *label = QStringLiteral("document with bytes changed");
        return bytes;
    }
    case 2:
        *label = QStringLiteral("entity expansion");
        return entityExpansion(wmts);
    case 3: {
        const QString target =
            random.oneOf(QStringList{"file:///etc/passwd", "/dev/zero", "file:///dev/urandom", "http://127.0.0.1:1/x"});
        *label = QStringLiteral("external entity %1").arg(target);
        return externalEntity(wmts, target);
    }
    case 4: {
        const int depth = int(random.oneOf(QList<quint64>{2000, 20000, 100000}));
        *label = QStringLiteral("%1 nested layers").arg(depth);
        // A WMS document whichever service was asked for, as is the one with many reference
        // systems.
        return nestedWms(layer, depth);
    }
    case 5: {
        const int count = int(random.oneOf(QList<quint64>{10000, 100000, 1200000}));
        *label = QStringLiteral("%1 reference systems").arg(count);
        return manyCrsWms(layer, count);
    }
    case 6: {
        // Elements the readers skip, nested deep.
        const int depth = int(random.oneOf(QList<quint64>{10000, 100000}));
        *label = QStringLiteral("%1 nested unknown elements").arg(depth);
        return MadeOnce::get(QStringLiteral("deep unknown %1 %2 %3").arg(wmts).arg(depth).arg(layer), [=] {
            QByteArray doc = good;
            const int at = doc.indexOf(wmts ? "<Contents>" : "<Capability>");
            // 10 and 12 are the lengths of the two opening tags, so the nest goes in right behind
            // the tag, ahead of anything the reader looks for there.
            doc.insert(at + (wmts ? 10 : 12), QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(depth));
            return doc;
        });
    }
    case 7:
        *label = QStringLiteral("the other service's document");
        return wmts ? goodWms(random, layer) : goodWmts(random, layer);
    case 8:
        *label = QStringLiteral("empty");
        return QByteArray();
    case 9:
        *label = QStringLiteral("exception report");
        return QByteArrayLiteral("<?xml version=\"1.0\"?><ows:ExceptionReport xmlns:ows=\"http://www.opengis.net/ows/"
                                 "1.1\"><ows:Exception exceptionCode=\"NoApplicableCode\"><ows:ExceptionText>down for "
                                 "maintenance</ows:ExceptionText></ows:Exception></ows:ExceptionReport>");
    case 10:
        *label = QStringLiteral("html page");
        return QByteArrayLiteral("<html><body><h1>It works!</h1></body></html>");
    case 11: {
        // Just under the requester's ceiling of 16 MiB, and just over it.
        const bool over = random.chance(2);
        *label = over ? QStringLiteral("document of 17 MB") : QStringLiteral("document of 15.9 MB");
        return MadeOnce::get(QStringLiteral("padded %1 %2 %3").arg(wmts).arg(over).arg(layer), [=] {
            // Taking off the good document's own size makes the total the same for any layer: 16
            // MiB less 200 KiB plus the 7 characters of the comment marks, 16572423 bytes.
            const int padding = over ? 17 * 1024 * 1024 : 16 * 1024 * 1024 - good.size() - 200 * 1024;
            QByteArray doc = good;
            // Goes in after the XML declaration, which must stay the very first thing in a
            // document.
            doc.insert(doc.indexOf("?>") + 2, "<!--" + QByteArray(padding, ' ') + "-->");
            return doc;
        });
    }
    case 12:
        *label = QStringLiteral("document in UTF-16");
        // The code units are copied in the host's byte order, which agrees with the mark in front
        // on a little-endian machine. The temporary string lives until the whole expression is
        // done, so the pointer holds for the copy.
        return QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char*>(QString::fromUtf8(good).utf16()),
                                                      QString::fromUtf8(good).size() * 2);
    case 13:
        *label = QStringLiteral("document with a NUL byte");
        return QByteArray(good).insert(good.size() / 2, '\0');
    case 14:
        *label = QStringLiteral("mismatched tags");
        // Changes every closing tag and no opening one, so each Layer element ends under a wrong
        // name.
        return QByteArray(good).replace("</Layer>", "</Lay>");
    default:
        *label = QStringLiteral("invalid UTF-8");
        // 7 is the length of "<Layer>": the bytes land as text directly inside the first layer.
        return QByteArray(good).insert(good.indexOf("<Layer>") + 7, "\xc3\x28\xff\xfe\xed\xa0\x80");
    }
}

} // namespace Fuzz
} // namespace Orbiscan
