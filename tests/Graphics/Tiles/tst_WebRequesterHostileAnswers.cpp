// A web map service's hostile answers: a body of a megabyte that inflates to a gigabyte of zeros
// (a compression bomb) must cost the program no more than the bytes on the wire, for the tiles
// and for the capabilities alike; a tile whose header gives no size is not decoded.

#include "Deadline.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TileMatrixSet.h"
#include "Graphics/Tiles/WebRequester.h"
#include "Graphics/Tiles/WebTile.h"

#include "FaultTileServer.h"
#include "HostileImages.h"
#include "MessageLog.h"

#include <QFile>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using namespace Orbiscan::Graphics;

namespace {

// Starts the process's peak resident memory again from what it holds now (Linux's clear_refs).
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The most resident memory the process had since the last reset, in MiB.
qint64 peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

QByteArray bombAnswer(const QByteArray& type, bool gzip)
{
    const QByteArray body = Fuzz::HostileImages::compressedZeros(qint64(1) << 30, gzip);
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Encoding: " + (gzip ? "gzip" : "deflate") +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class TestWebRequesterHostileAnswers : public QObject
{
    Q_OBJECT

private slots:
    void bombCostsItsBytesOnly_data();
    void bombCostsItsBytesOnly();
    void pictureOfNoSizeIsUnavailable_data();
    void pictureOfNoSizeIsUnavailable();
};

void TestWebRequesterHostileAnswers::bombCostsItsBytesOnly_data()
{
    QTest::addColumn<bool>("capabilities");
    QTest::addColumn<bool>("gzip");
    QTest::newRow("tile, gzip") << false << true;
    QTest::newRow("tile, deflate") << false << false;
    QTest::newRow("capabilities, gzip") << true << true;
}

void TestWebRequesterHostileAnswers::bombCostsItsBytesOnly()
{
    QFETCH(bool, capabilities);
    QFETCH(bool, gzip);
    FaultTileServer server;
    QTemporaryDir cache;
    temporaryDirectory = QDir(cache.path());
    server.setRawAnswer(bombAnswer(capabilities ? "application/xml" : "image/png", gzip));
    if (capabilities)
        server.setCapabilitiesScript({FaultTileServer::Raw});
    else
        server.setDefaultFault(FaultTileServer::Raw);
    // Made before the bomb is read: what the test itself holds is not the program's doing.
    QVERIFY(resetPeakMemory());
    const qint64 before = peakMemoryMb();
    MessageLog log;

    // Outlives the requester, which may still hold it for a retry.
    WebTile tile(QStringLiteral("0"), 0, 0, 0, 256);
    auto manager = std::make_unique<TileManager>(nullptr, 2.0, server.url(), false);
    WebRequester* requester = manager->getWebRequester();
    QVERIFY(requester);
    if (capabilities) {
        // Read and refused, whatever the reason given.
        QTRY_VERIFY_WITH_TIMEOUT(log.warnings().join(QLatin1Char('\n')).contains(QLatin1String("capabilities")),
                                 Deadline::generousMs);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(manager->isReady(), Deadline::generousMs);
        QGraphicsScene scene(0, 0, 2, 1);
        Geometry::EquirectangularProjection projection;
        QMap<float, uint> levels;
        manager->getTileMatrixSet()->initialize(&scene, &projection, levels);
        requester->slotRetrieveTile(&tile, 256);
        QTRY_VERIFY_WITH_TIMEOUT(server.tileRequests().size() == 1 && requester->getDownloadsInFlight() == 0,
                                 Deadline::generousMs);
    }
    const qint64 growth = peakMemoryMb() - before;
    manager.reset();
    temporaryDirectory = QDir(QString());
    QVERIFY2(growth < 200, qPrintable(QStringLiteral("the peak memory grew by %1 MiB").arg(growth)));
}

void TestWebRequesterHostileAnswers::pictureOfNoSizeIsUnavailable_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");
    // Headers the framework's readers give no size for: decoding them allocated 26 GB.
    QTest::newRow("bmp saying 65535 x 100000") << QByteArray("bmp") << 65535u << 100000u;
    QTest::newRow("ppm saying 100000 x 65535") << QByteArray("ppm") << 100000u << 65535u;
    QTest::newRow("xpm saying 100000 x 65535") << QByteArray("xpm") << 100000u << 65535u;
    // An icon's entry says 256 x 256; the PNG it holds says 100,000 x 65,535.
    QTest::newRow("icon holding a png saying 100000 x 65535") << QByteArray("ico") << 100000u << 65535u;
}

// Such a tile is absent, not retried: asking again would only bring it again. (Under the
// sanitizers, the decoding's allocation of 26 GB was a report.)
void TestWebRequesterHostileAnswers::pictureOfNoSizeIsUnavailable()
{
    QFETCH(QByteArray, format);
    QFETCH(quint32, width);
    QFETCH(quint32, height);
    FaultTileServer server;
    QTemporaryDir cache;
    temporaryDirectory = QDir(cache.path());
    const QByteArray body = Fuzz::HostileImages::declaring(format, width, height);
    server.setRawAnswer("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    server.setDefaultFault(FaultTileServer::Raw);
    WebTile tile(QStringLiteral("0"), 0, 0, 0, 256);
    auto manager = std::make_unique<TileManager>(nullptr, 2.0, server.url(), false);
    WebRequester* requester = manager->getWebRequester();
    QTRY_VERIFY_WITH_TIMEOUT(manager->isReady(), Deadline::generousMs);
    QGraphicsScene scene(0, 0, 2, 1);
    Geometry::EquirectangularProjection projection;
    QMap<float, uint> levels;
    manager->getTileMatrixSet()->initialize(&scene, &projection, levels);
    QSignalSpy unavailable(requester, &WebRequester::sigImageUnavailable);
    QSignalSpy completed(requester, &WebRequester::sigImageCompleted);
    requester->slotRetrieveTile(&tile, 256);
    QTRY_VERIFY_WITH_TIMEOUT(server.tileRequests().size() == 1 && requester->getDownloadsInFlight() == 0,
                             Deadline::generousMs);
    QCOMPARE(unavailable.count(), 1);
    QCOMPARE(completed.count(), 0);
    manager.reset();
    temporaryDirectory = QDir(QString());
}

QTEST_MAIN(TestWebRequesterHostileAnswers)
#include "tst_WebRequesterHostileAnswers.moc"
