// The fuzzing harness's layer mode: its tile server answers what its seed says, the same on the
// wire as planned, whatever the order of the requests; its pictures declare the sizes they are
// said to; its damaged files and victim tell what the program did.

#include "Deadline.h"

#include "FuzzRandom.h"
#include "HostileAnswer.h"
#include "HostileCapabilities.h"
#include "HostileFiles.h"
#include "HostileImages.h"
#include "HostileTileServer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>
#include <vector>

#include <zlib.h>

using namespace Orbiscan::Fuzz;

namespace {

// These targets go both to HostileAnswer::plan and over the wire. The plan depends on the target's
// bytes, so the two uses must match exactly.
const QByteArray wmtsCapabilities = "/wmts?SERVICE=WMTS&REQUEST=GetCapabilities&VERSION=1.0.0";
const QByteArray wmsCapabilities = "/wms?SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.3.0";
const QByteArray wmtsTile = "/wmts?SERVICE=WMTS&REQUEST=GetTile&LAYER=ne&TILEMATRIX=3&TILEROW=2&TILECOL=5";
const QByteArray wmsMap = "/wms?SERVICE=WMS&REQUEST=GetMap&LAYERS=ne&WIDTH=512&HEIGHT=512&BBOX=0,0,1,1";

// The whole answer to one request on a connection of its own, read until the server closes it.
QByteArray fetch(quint16 port, const QByteArray& target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(Deadline::generousMs))
        return "not connected";
    // The host is the same text that the tests hand to HostileAnswer::plan.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray bytes;
    QElapsedTimer limit;
    limit.start();
    // The server's close ends the loop. If it keeps the connection open, the time limit does, and
    // the caller gets whatever has arrived by then.
    while (socket.state() == QAbstractSocket::ConnectedState && limit.elapsed() < Deadline::generousMs) {
        socket.waitForReadyRead(100);
        bytes += socket.readAll();
    }
    // Bytes that came in together with the close may still be buffered once the loop has ended.
    return bytes + socket.readAll();
}

// The first occurrence from 1 on whose answer goes at once and then closes: what a test can
// read whole without waiting for a drip or a stall.
quint64 firstWholeAnswer(quint64 seed, const QByteArray& target)
{
    for (quint64 n = 1; n < 200; ++n) {
        const HostileAnswer a = HostileAnswer::plan(seed, target, "127.0.0.1", n);
        if (a.pace == HostileAnswer::Pace::AtOnce && a.close)
            return n;
    }
    // Occurrences count from 1, so 0 is free to mean that none of the first 199 will do.
    return 0;
}

// The size a picture's header claims, found without decoding its pixels. It is an invalid QSize if
// the reader cannot tell.
QSize declaredSize(const QByteArray& bytes)
{
    QBuffer buffer;
    // Must come before open(): QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.size();
}

} // namespace

// The tests share no state. Each one makes the server, temporary directory or random generator it
// needs, so they can run alone or in any order.
class TestHostileTileServer : public QObject
{
    Q_OBJECT

private slots:
    void planIsAFunctionOfSeedTargetAndOccurrence_data();
    void planIsAFunctionOfSeedTargetAndOccurrence();
    void planMeetsGoodAndHostileAnswers_data();
    void planMeetsGoodAndHostileAnswers();
    void redirectOnThisHostKeepsTheRequestKind();
    void goodCapabilitiesAreWellFormed_data();
    void goodCapabilitiesAreWellFormed();
    void serverWritesThePlanCountingEachTarget();
    void beginLifeStartsTheCountsAgain();
    void picturesDeclareTheirSizes_data();
    void picturesDeclareTheirSizes();
    void hugePicturesStaySmall();
    void compressedZerosInflateToZeros_data();
    void compressedZerosInflateToZeros();
    void victimTellsAWriteThroughALink();
    void pyramidHasItsGoodTiles();
    void damageNeverReachesTheVictim();
};

void TestHostileTileServer::planIsAFunctionOfSeedTargetAndOccurrence_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("WMTS capabilities") << wmtsCapabilities;
    QTest::newRow("WMS capabilities") << wmsCapabilities;
    QTest::newRow("WMTS tile") << wmtsTile;
    QTest::newRow("WMS map") << wmsMap;
    QTest::newRow("unknown request") << QByteArray("/favicon.ico");
}

void TestHostileTileServer::planIsAFunctionOfSeedTargetAndOccurrence()
{
    QFETCH(QByteArray, target);
    // Counts the occurrences at which the neighbouring seed gives different bytes. A difference in
    // pace alone does not count.
    int differentFromNext = 0;
    for (quint64 n = 1; n <= 20; ++n) {
        const HostileAnswer a = HostileAnswer::plan(1234, target, "127.0.0.1", n);
        // Other plans in between change nothing.
        HostileAnswer::plan(99, target, "127.0.0.1", n + 7);
        const HostileAnswer b = HostileAnswer::plan(1234, target, "127.0.0.1", n);
        QCOMPARE(b.head, a.head);
        QCOMPARE(b.body, a.body);
        QCOMPARE(int(b.pace), int(a.pace));
        QCOMPARE(b.label, a.label);
        const HostileAnswer other = HostileAnswer::plan(1235, target, "127.0.0.1", n);
        if (other.head + other.body != a.head + a.body)
            ++differentFromNext;
    }
    // At least 11 of the 20 must differ; the rest may coincide by chance. The unknown request is
    // held only to repeatability, not to variety.
    if (target != "/favicon.ico")
        QVERIFY2(differentFromNext > 10, "another seed answers otherwise");
}

void TestHostileTileServer::planMeetsGoodAndHostileAnswers_data()
{
    // The good label is compared as a whole, so rewording it in the plan means changing these rows
    // too.
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("good");
    QTest::newRow("WMTS capabilities") << wmtsCapabilities << "capabilities: good";
    QTest::newRow("WMS capabilities") << wmsCapabilities << "capabilities: good";
    QTest::newRow("WMTS tile") << wmtsTile << "tile: good 256 px";
    QTest::newRow("WMS map") << wmsMap << "tile: good 512 px";
}

void TestHostileTileServer::planMeetsGoodAndHostileAnswers()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, good);
    int goods = 0;
    QSet<QString> kinds;
    QSet<int> paces;
    const int count = 250;
    for (quint64 n = 1; n <= quint64(count); ++n) {
        const HostileAnswer a = HostileAnswer::plan(42, target, "127.0.0.1", n);
        if (a.label == good)
            ++goods;
        // Keeps the first two fields between colons, so "a: b: c" and "a: b: d" both count as the
        // kind "a: b". Details after a second colon do not inflate the number of kinds.
        kinds.insert(a.label.section(QLatin1Char(':'), 0, 1));
        paces.insert(int(a.pace));
    }
    // Good answers often enough that layers get built and tiles shown, and many kinds of bad ones.
    QVERIFY2(goods > count / 10 && goods < count * 3 / 4, qPrintable(QString::number(goods)));
    QVERIFY2(kinds.size() > 12, qPrintable(QStringList(kinds.values()).join(QStringLiteral("; "))));
    QVERIFY2(paces.size() >= 5, qPrintable(QString::number(paces.size())));
}

void TestHostileTileServer::redirectOnThisHostKeepsTheRequestKind()
{
    // Whatever the occurrence, a capabilities request moved on this host is still one.
    for (quint64 n = 1; n <= 30; ++n) {
        // Only the kind of request is checked; the answer itself may be good or bad.
        const HostileAnswer a = HostileAnswer::plan(5, "/moved/2/moved/0" + wmtsCapabilities, "127.0.0.1", n);
        QVERIFY2(a.label.startsWith(QLatin1String("capabilities: ")), qPrintable(a.label));
    }
}

void TestHostileTileServer::goodCapabilitiesAreWellFormed_data()
{
    QTest::addColumn<bool>("wmts");
    QTest::addColumn<QString>("root");
    QTest::newRow("WMTS") << true << "Capabilities";
    QTest::newRow("WMS") << false << "WMS_Capabilities";
}

void TestHostileTileServer::goodCapabilitiesAreWellFormed()
{
    QFETCH(bool, wmts);
    QFETCH(QString, root);
    // The generator shapes the document, so several seeds are tried to cover its variants.
    for (quint64 seed = 0; seed < 30; ++seed) {
        FuzzRandom random(seed);
        const QByteArray document = wmts ? HostileCapabilities::goodWmts(random, QStringLiteral("ne"))
                                         : HostileCapabilities::goodWms(random, QStringLiteral("ne"));
        QXmlStreamReader reader(document);
        QVERIFY(reader.readNextStartElement());
        // WMS 1.1.1 has its own root.
        QVERIFY2(reader.name() == root || reader.name() == QLatin1String("WMT_MS_Capabilities"),
                 qPrintable(reader.name().toString()));
        // The reader finds errors only as it advances, so the document has to be read to its end.
        // atEnd() is also true after an error, which is why hasError() is asked afterwards.
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QVERIFY(document.contains("ne"));
    }
}

void TestHostileTileServer::serverWritesThePlanCountingEachTarget()
{
    HostileTileServer server;
    QVERIFY(server.port() != 0);
    server.beginLife(77, QString());
    // Worked out here from the same plan the server follows, so the test knows beforehand which
    // request will get an answer it can read to the end.
    const quint64 whole = firstWholeAnswer(77, wmtsTile);
    QVERIFY(whole > 0);
    // The occurrences before it, asked of the server too, on connections held open (their
    // answers are not read): it counts each target on its own, so another target in between
    // changes nothing.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // Sends one tile request and one unknown request per round. If the first occurrence is already
    // whole, the loop does not run and the expected count is 0.
    for (quint64 n = 1; n < whole; ++n) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(held.back()->waitForConnected(Deadline::generousMs));
        held.back()->write("GET " + wmtsTile + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // write() only fills the socket's buffer, and no event loop runs here to empty it, so the
        // request has to be pushed out explicitly.
        QVERIFY(held.back()->waitForBytesWritten(Deadline::generousMs));
        fetch(server.port(), "/favicon.ico");
    }
    // The count is the server's: wait until it has seen them all.
    QTRY_VERIFY2_WITH_TIMEOUT(server.summary().startsWith(QStringLiteral("%1 requests").arg(2 * (whole - 1))),
                              qPrintable(server.summary()), Deadline::generousMs);
    const HostileAnswer planned = HostileAnswer::plan(77, wmtsTile, "127.0.0.1", whole);
    QCOMPARE(fetch(server.port(), wmtsTile), planned.head + planned.body);
}

void TestHostileTileServer::beginLifeStartsTheCountsAgain()
{
    HostileTileServer server;
    // A seed whose first answer to the target is read whole.
    quint64 seed = 2024;
    // Searches upwards from 2024 until occurrence 1 can be read whole, because both lives compare
    // that first answer byte for byte.
    while (firstWholeAnswer(seed, wmtsCapabilities) != 1)
        ++seed;
    const HostileAnswer first = HostileAnswer::plan(seed, wmtsCapabilities, "127.0.0.1", 1);
    server.beginLife(seed, QString());
    QCOMPARE(fetch(server.port(), wmtsCapabilities), first.head + first.body);
    const HostileAnswer second = HostileAnswer::plan(seed, wmtsCapabilities, "127.0.0.1", 2);
    // A dripped, stalled or unclosed second answer could not be read whole, so it is not requested
    // at all then.
    if (second.pace == HostileAnswer::Pace::AtOnce && second.close)
        QCOMPARE(fetch(server.port(), wmtsCapabilities), second.head + second.body);
    server.beginLife(seed, QString());
    // Without the new life this request would be occurrence 3, or 2 if the second was skipped, and
    // would follow another plan.
    QCOMPARE(fetch(server.port(), wmtsCapabilities), first.head + first.body);
}

void TestHostileTileServer::picturesDeclareTheirSizes_data()
{
    QTest::addColumn<QByteArray>("format");
    // The rows write their numbers with a u suffix because Qt Test requires a value's type to be
    // exactly that of its column; a plain literal would be an int.
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");
    // Sizes that the framework's readers still take from a header: past them they refuse the
    // picture before any pixel.
    QTest::newRow("png 100000 x 100000") << QByteArray("png") << 100000u << 100000u;
    QTest::newRow("png 1 x 40000") << QByteArray("png") << 1u << 40000u;
    QTest::newRow("jpg 65000 x 65000") << QByteArray("jpg") << 65000u << 65000u;
    QTest::newRow("gif 65535 x 40000") << QByteArray("gif") << 65535u << 40000u;
    QTest::newRow("bmp 100000 x 3") << QByteArray("bmp") << 100000u << 3u;
    QTest::newRow("ppm 20000 x 20000") << QByteArray("ppm") << 20000u << 20000u;
    QTest::newRow("xpm 20000 x 2") << QByteArray("xpm") << 20000u << 2u;
}

void TestHostileTileServer::picturesDeclareTheirSizes()
{
    QFETCH(QByteArray, format);
    QFETCH(quint32, width);
    QFETCH(quint32, height);
    const QByteArray bytes = HostileImages::declaring(format, width, height);
    // The size can only come from the header: even at one byte a pixel, 100000 x 100000 would take
    // 10 GB uncompressed.
    QVERIFY(bytes.size() < 4096);
    QCOMPARE(declaredSize(bytes), QSize(int(width), int(height)));
}

void TestHostileTileServer::hugePicturesStaySmall()
{
    const QByteArray png = HostileImages::blankPng(16000, 16000, true);
    // 256 million pixels in under 2 MiB is more than 120 pixels a byte, which compression reaches
    // because the picture is uniform.
    QVERIFY2(png.size() < 2 * 1024 * 1024, qPrintable(QString::number(png.size())));
    QCOMPARE(declaredSize(png), QSize(16000, 16000));
    // A small one decodes: the rows and the checksums are right.
    QImage image;
    QVERIFY(image.loadFromData(HostileImages::blankPng(40, 3, false)));
    QCOMPARE(image.size(), QSize(40, 3));
    QVERIFY(image.loadFromData(HostileImages::blankPng(7, 5, true)));
    // Pixel (6, 4) is the last one of a 7 x 5 picture, so the final row has to be right as well.
    QCOMPARE(image.pixelColor(6, 4), QColor(Qt::black));
}

void TestHostileTileServer::compressedZerosInflateToZeros_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("gzip");
    // Covers an empty stream, a tiny one, exactly 1 MiB, and 3145735 bytes, which is no round size
    // and so leaves a remainder after any power-of-two block larger than one byte.
    for (const qint64 count : {qint64(0), qint64(5), qint64(1) << 20, (qint64(3) << 20) + 7})
        for (const bool gzip : {false, true})
            QTest::addRow("%lld zeros as %s", count, gzip ? "gzip" : "zlib") << count << gzip;
}

void TestHostileTileServer::compressedZerosInflateToZeros()
{
    QFETCH(qint64, count);
    QFETCH(bool, gzip);
    QByteArray stream = HostileImages::compressedZeros(count, gzip);
    // zlib checks the stream's checksum and length as it ends.
    z_stream inflater{};
    // 15 asks zlib for its own wrapper with the largest window; adding 16, which gives 31, asks
    // for the gzip wrapper instead. A stream with the other header is refused.
    QCOMPARE(inflateInit2(&inflater, gzip ? 31 : 15), Z_OK);
    // The 16 spare bytes let a stream that is too long show itself in the total. Filling with 'x'
    // proves that the zeros compared below were written by inflate.
    QByteArray out(int(count) + 16, 'x');
    inflater.next_in = reinterpret_cast<Bytef*>(stream.data());
    inflater.avail_in = uInt(stream.size());
    inflater.next_out = reinterpret_cast<Bytef*>(out.data());
    inflater.avail_out = uInt(out.size());
    // One call has to do it all: Z_STREAM_END comes back only if the whole output fitted and the
    // trailer's checks passed.
    const int result = inflate(&inflater, Z_FINISH);
    const qint64 produced = qint64(inflater.total_out);
    // Released before the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leak the inflater's memory.
    inflateEnd(&inflater);
    QCOMPARE(result, Z_STREAM_END);
    QCOMPARE(produced, count);
    QCOMPARE(out.left(int(count)), QByteArray(int(count), '\0'));
    // For 3145735 zeros the limit is 64 + 6291 = 6355 bytes. Deflate can shrink zeros about a
    // thousandfold, so a five-hundredfold demand leaves room, and the 64 covers headers when the
    // count is small.
    QVERIFY(stream.size() < 64 + count / 500);
}

void TestHostileTileServer::victimTellsAWriteThroughALink()
{
    QTemporaryDir dir;
    const HostileFiles files(dir.path());
    QString why;
    // Establishes that the victim starts out intact, so the later failure can only come from the
    // write in between.
    QVERIFY(files.victimIntact(&why));
    QFile link(dir.filePath(QStringLiteral("link")));
    QVERIFY(QFile::link(files.victimFile(), link.fileName()));
    // Opening follows the link, so it is the victim's own content that gets truncated and
    // replaced.
    QVERIFY(link.open(QIODevice::WriteOnly | QIODevice::Truncate));
    link.write("written");
    // Closing flushes the text to disk before victimIntact looks at the file.
    link.close();
    QVERIFY(!files.victimIntact(&why));
    // The reason has to name the file, as it is what a failure report shows.
    QVERIFY2(why.contains(files.victimFile()), qPrintable(why));
}

void TestHostileTileServer::pyramidHasItsGoodTiles()
{
    QTemporaryDir dir;
    const HostileFiles files(dir.path());
    const QString root = dir.filePath(QStringLiteral("pyramid"));
    // The five seeds write to the same root, so from the second one on the pyramid is written over
    // an existing one.
    for (quint64 seed = 0; seed < 5; ++seed) {
        FuzzRandom random(seed);
        files.writePyramid(root, random, false);
        // Most of the first levels are good 256-pixel pictures.
        int good = 0;
        // Looks at 8 x 4 = 32 tiles and needs at least 25 good ones. A missing or unreadable file
        // loads as a null image of width 0 and so adds nothing.
        for (int column = 0; column < 8; ++column)
            for (int row = 0; row < 4; ++row)
                good += QImage(QStringLiteral("%1/level2/tx_%2_%3.png").arg(root).arg(column).arg(row)).width() == 256;
        QVERIFY2(good > 24, qPrintable(QString::number(good)));
    }
    // Written again from the same seed, the same damage.
    FuzzRandom a(9);
    FuzzRandom b(9);
    QCOMPARE(files.writePyramid(root, a, true), files.writePyramid(root, b, true));
}

void TestHostileTileServer::damageNeverReachesTheVictim()
{
    // Damage upon damage: a directory made a link to the victim's directory must not be written
    // through by the next damage or mend, or the harness would blame the program.
    for (quint64 seed = 0; seed < 10; ++seed) {
        // A fresh directory and victim for each seed, so damage does not carry over from one seed
        // to the next.
        QTemporaryDir dir;
        const HostileFiles files(dir.path());
        const QString cache = dir.filePath(QStringLiteral("cache"));
        for (const QString& name :
             {QStringLiteral("cache.a/capabilities.xml"), QStringLiteral("cache.a/level0_x/tx_0_0.png"),
              QStringLiteral("cache.a/level1_y/tx_0_0.png"), QStringLiteral("cache.a/level1_y/tx_1_0.png"),
              QStringLiteral("cache.b/level2_z/tx_3_1.png")}) {
            // Opening a file for writing does not create its directories, so they are made first.
            QDir().mkpath(QFileInfo(cache + QLatin1Char('/') + name).path());
            QFile file(cache + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("tile");
        }
        // One generator runs through all the steps below, so the seed named in the failure message
        // is enough to repeat the whole sequence.
        FuzzRandom random(seed);
        for (int round = 0; round < 4; ++round)
            files.damageCache(cache, random, 12);
        const QString pyramid = dir.filePath(QStringLiteral("pyramid"));
        files.writePyramid(pyramid, random, true);
        // Many rounds on the same pyramid, so that later changes meet links and damage left by
        // earlier ones.
        for (int round = 0; round < 60; ++round)
            files.mutatePyramid(pyramid, random);
        QString why;
        // Checked once, after all the steps: a failure tells the seed and what happened to the
        // victim, but not which step did it.
        QVERIFY2(files.victimIntact(&why), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(why)));
    }
}

// Sockets and QImage work without a GUI application, so this test needs no display.
QTEST_GUILESS_MAIN(TestHostileTileServer)
#include "tst_HostileTileServer.moc"
