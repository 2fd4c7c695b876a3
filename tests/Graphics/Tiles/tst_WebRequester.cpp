#include "Deadline.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/AbstractTile.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TileMatrixSet.h"
#include "Graphics/Tiles/WMTSRequester.h"
#include "Graphics/Tiles/WebRequester.h"
#include "Graphics/Tiles/WebTile.h"

#include "FaultTileServer.h"
#include "MessageLog.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QGraphicsScene>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Orbiscan;
using namespace Orbiscan::Graphics;

Q_DECLARE_METATYPE(QList<int>)

namespace {

constexpr int generousMs = Deadline::generousMs;

template <typename Condition>
bool waitFor(Condition condition)
{
    QElapsedTimer limit;
    limit.start();
    while (!condition()) {
        if (limit.elapsed() > generousMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// An unthreaded tile manager on the fault server, its matrix set initialised on a 2 x 1 scene,
// and web tiles made by the test (the requester only reads their place).
struct Service
{
    explicit Service(const QString& extra = QString())
        : scene(0, 0, 2, 1)
    {
        temporaryDirectory = QDir(cache.path());
        manager.reset(new TileManager(nullptr, 2.0, server.url(extra), false));
    }
    ~Service()
    {
        manager.reset();
        temporaryDirectory = QDir(QString());
    }
    bool ready()
    {
        if (!waitFor([this] { return manager->isReady(); }))
            return false;
        manager->getTileMatrixSet()->initialize(&scene, &projection, levels);
        requester()->setRetryScheduler([this](int ms, std::function<void()> retry) {
            delays << ms;
            ++pendingRetries;
            QTimer::singleShot(0, [this, retry] {
                --pendingRetries;
                retry();
            });
        });
        return manager->getLevelCount() > 0;
    }
    WebRequester* requester() const { return manager->getWebRequester(); }
    // Nothing on the wire, waiting or due to be retried: the requester can ask nothing more
    // until it is asked for a tile (the requester runs on the test's thread here).
    bool idle() const
    {
        return requester()->getDownloadsInFlight() == 0 && requester()->getWaitingRequestCount() == 0 &&
               pendingRetries == 0;
    }
    WebTile* tile(uint level, uint column, uint row)
    {
        tiles.emplace_back(new WebTile(QString::number(level), level, column, row, 256));
        return tiles.back().get();
    }
    // The cache file as the documented recipe names it, computed here on its own: the service
    // directory from the root with the WMTS layer, style and matrix set (no WMS items), the
    // level directory from what makes the matrix's picture, both SHA-256 in hexadecimal.
    QString expectedCacheFile(uint level, uint column, uint row) const
    {
        const QByteArray root = QStringLiteral("http://127.0.0.1:%1/wmts?LAYER=tiles&STYLE=&TILEMATRIXSET=grid")
                                    .arg(server.port())
                                    .toLatin1();
        const QByteArray digest = QCryptographicHash::hash(root, QCryptographicHash::Sha256).toHex();
        QStringList key{"WMTS", "tiles", "default", "image/png", "grid", "EPSG:4326", QString::number(level)};
        // The fault server's matrices (geodeticCapabilities(3)).
        if (level < 3)
            key << QString::number(279541132.0143589 / double(1 << level), 'g', 17) << "90 -180"
                << "256x256" << QStringLiteral("%1x%2").arg(2 << level).arg(1 << level);
        const QByteArray levelDigest =
            QCryptographicHash::hash(key.join('\n').toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
        return QStringLiteral("%1/cache.127.0.0.1_%2/level%3_%4/tx_%5_%6.png")
            .arg(cache.path(), QString::fromLatin1(digest))
            .arg(level)
            .arg(QString::fromLatin1(levelDigest))
            .arg(column)
            .arg(row);
    }

    FaultTileServer server;
    QTemporaryDir cache;
    std::vector<std::unique_ptr<WebTile>> tiles;
    QGraphicsScene scene;
    Geometry::EquirectangularProjection projection;
    QMap<float, uint> levels;
    std::unique_ptr<TileManager> manager;
    QList<int> delays;
    int pendingRetries = 0;
};

QColor cornerColour(const QImage& image)
{
    return image.pixelColor(0, 0);
}

// A clock the test moves: tasks scheduled on it run when it passes their time, in time order.
struct FakeClock
{
    qint64 now = 0;
    QList<QPair<qint64, std::function<void()>>> tasks;
    WebRequester::RetryScheduler scheduler()
    {
        return [this](int ms, std::function<void()> task) { tasks.append({now + ms, std::move(task)}); };
    }
    void advanceTo(qint64 time)
    {
        for (;;) {
            int next = -1;
            for (int i = 0; i < tasks.size(); ++i)
                if (tasks.at(i).first <= time && (next < 0 || tasks.at(i).first < tasks.at(next).first))
                    next = i;
            if (next < 0)
                break;
            const auto task = tasks.takeAt(next);
            now = task.first;
            task.second();
        }
        now = time;
    }
};

} // namespace

class tst_WebRequester : public QObject
{
    Q_OBJECT

private slots:
    void cacheNames_data();
    void cacheNames();
    void cacheNameOfAHostileHost_data();
    void cacheNameOfAHostileHost();
    void downloadThenCache();
    void hitWithoutNetwork();
    void hitAboveTheLevelCount();
    void corruptCacheFile();
    void queueNewestFirst();
    void faults_data();
    void faults();
    void givingUpIsLoggedOnce();
    void logsHideKeys();
    void cacheBudget();
    void unwritableRoot();
    void capabilitiesRetried_data();
    void capabilitiesRetried();
    void capabilitiesBackOff_data();
    void capabilitiesBackOff();
    void slowServerIsNeverCancelled();
    void arrivingDataKeepsATransferAlive_data();
    void arrivingDataKeepsATransferAlive();
    void keptCapabilitiesDownloadNothing();
    void stylesOfALayerShareNoTile_data();
    void stylesOfALayerShareNoTile();
    void requestsOfAViewLeftAreDropped();
    void twoLayersShareADownload();
    void failingServiceIsLoggedOncePerKind();
    void exceptionReportIsLogged();
};

void tst_WebRequester::cacheNames_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("case of WMS values") << "http://h/wms?SERVICE=WMS&LAYERS=ne2&CRS=EPSG:4326&FORMAT=image/png"
                                        << "http://h/wms?SERVICE=WMS&LAYERS=NE2&CRS=epsg:4326&FORMAT=IMAGE/PNG" << true;
    QTest::newRow("case of WMS item names") << "http://h/wms?SERVICE=WMS&layers=ne2&styles=s"
                                            << "http://h/wms?SERVICE=WMS&LAYERS=ne2&STYLES=s" << true;
    QTest::newRow("WMS layers apart") << "http://h/wms?SERVICE=WMS&LAYERS=a"
                                      << "http://h/wms?SERVICE=WMS&LAYERS=b" << false;
    QTest::newRow("WMTS layers apart") << "http://h/wmts?SERVICE=WMTS&LAYER=a&TILEMATRIXSET=g"
                                       << "http://h/wmts?SERVICE=WMTS&LAYER=b&TILEMATRIXSET=g" << false;
    QTest::newRow("WMTS matrix sets apart") << "http://h/wmts?SERVICE=WMTS&LAYER=a&TILEMATRIXSET=g"
                                            << "http://h/wmts?SERVICE=WMTS&LAYER=a&TILEMATRIXSET=GoogleMaps" << false;
    QTest::newRow("WMTS styles apart") << "http://h/wmts?SERVICE=WMTS&LAYER=a&TILEMATRIXSET=g&STYLE=x"
                                       << "http://h/wmts?SERVICE=WMTS&LAYER=a&TILEMATRIXSET=g&STYLE=y" << false;
    QTest::newRow("WMS styles apart") << "http://h/wms?SERVICE=WMS&LAYERS=a&STYLES=x"
                                      << "http://h/wms?SERVICE=WMS&LAYERS=a&STYLES=y" << false;
    QTest::newRow("WMS default style and a named one apart") << "http://h/wms?SERVICE=WMS&LAYERS=a"
                                                             << "http://h/wms?SERVICE=WMS&LAYERS=a&STYLES=y" << false;
    QTest::newRow("other hosts apart") << "http://h/wms?SERVICE=WMS&LAYERS=a"
                                       << "http://g/wms?SERVICE=WMS&LAYERS=a" << false;
}

void tst_WebRequester::cacheNames()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(WebRequester::cacheDirectoryName(a) == WebRequester::cacheDirectoryName(b), same);
}

void tst_WebRequester::cacheNameOfAHostileHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::newRow("plain host, upper-cased") << "http://tiles.example.org/wms?SERVICE=WMS"
                                             << "tiles.example.org";
    QTest::newRow("IPv6 literal") << "http://[::1]:8080/wms?SERVICE=WMS"
                                  << "__1";
    QTest::newRow("encoded slashes and dots") << "http://a%2F..%2F..%2Fb/wms?SERVICE=WMS"
                                              << "";
    QTest::newRow("dots alone") << "http://../wms?SERVICE=WMS"
                                << "";
    QTest::newRow("international name") << "http://b\u00fccher.example/wms?SERVICE=WMS"
                                        << "xn--bcher-kva.example";
}

void tst_WebRequester::cacheNameOfAHostileHost()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    const QString name = WebRequester::cacheDirectoryName(url);
    // Only letters, digits, '.', '-' and '_' from the host, then the digest: one directory
    // below the root, never a way out of it.
    QVERIFY2(QRegularExpression(QStringLiteral("^cache\\.[A-Za-z0-9._-]*_[0-9a-f]{64}$")).match(name).hasMatch(),
             qPrintable(name));
    QVERIFY(name != QLatin1String(".") && !name.contains(QLatin1String("/")) && !name.startsWith(QLatin1String("..")));
    QCOMPARE(name.section(QLatin1Char('_'), 0, -2).mid(6).toLower(), host);
    QDir root(QDir::tempPath());
    QCOMPARE(QFileInfo(root.filePath(name)).absolutePath(), root.absolutePath());
}

void tst_WebRequester::downloadThenCache()
{
    Service s;
    QVERIFY(s.ready());
    // Computed independently of the code: the root with the WMTS layer, style and matrix set,
    // no WMS items, SHA-256 in hexadecimal; the upper-cased host.
    QSignalSpy done(s.requester(), &WebRequester::sigImageCompleted);
    WebTile* t = s.tile(1, 3, 1);
    s.requester()->slotRetrieveTile(t, 256);
    QVERIFY(waitFor([&] { return done.count() == 1; }));
    QCOMPARE(done.at(0).at(0).value<WebTile*>(), t);
    QCOMPARE(cornerColour(done.at(0).at(1).value<QImage>()), FaultTileServer::tileColour(1, 3, 1));
    QCOMPARE(s.server.tileRequests(), QStringList{"1/3/1"});
    QVERIFY(QFile::exists(s.expectedCacheFile(1, 3, 1)));
    QCOMPARE(cornerColour(QImage(s.expectedCacheFile(1, 3, 1))), FaultTileServer::tileColour(1, 3, 1));
}

void tst_WebRequester::hitWithoutNetwork()
{
    Service s;
    QVERIFY(s.ready());
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QVERIFY(QDir().mkpath(QFileInfo(s.expectedCacheFile(2, 5, 3)).path()));
    QVERIFY(image.save(s.expectedCacheFile(2, 5, 3)));
    QSignalSpy done(s.requester(), &WebRequester::sigImageCompleted);
    s.requester()->slotRetrieveTile(s.tile(2, 5, 3), 256);
    // Answered at once, before any event could reach the network.
    QCOMPARE(done.count(), 1);
    QCOMPARE(cornerColour(done.at(0).at(1).value<QImage>()), QColor(Qt::magenta));
    QVERIFY(s.idle());
    QVERIFY(s.server.tileRequests().isEmpty());
}

void tst_WebRequester::hitAboveTheLevelCount()
{
    Service s;
    QVERIFY(s.ready());
    const uint level = s.manager->getLevelCount() + 2;
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::cyan);
    QVERIFY(QDir().mkpath(QFileInfo(s.expectedCacheFile(level, 0, 0)).path()));
    QVERIFY(image.save(s.expectedCacheFile(level, 0, 0)));
    QSignalSpy done(s.requester(), &WebRequester::sigImageCompleted);
    s.requester()->slotRetrieveTile(s.tile(level, 0, 0), 256);
    QCOMPARE(done.count(), 1);
    // Without a file, a level the service does not have is not asked for.
    s.requester()->slotRetrieveTile(s.tile(level, 1, 0), 256);
    QVERIFY(s.idle());
    QCOMPARE(done.count(), 1);
    QVERIFY(s.server.tileRequests().isEmpty());
}

void tst_WebRequester::corruptCacheFile()
{
    Service s;
    QVERIFY(s.ready());
    const QString path = s.expectedCacheFile(1, 2, 0);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n and then nothing useful");
    file.close();
    QSignalSpy done(s.requester(), &WebRequester::sigImageCompleted);
    s.requester()->slotRetrieveTile(s.tile(1, 2, 0), 256);
    QVERIFY(waitFor([&] { return done.count() == 1; }));
    // Not an empty tile for ever: the file was dropped, the tile downloaded and cached again.
    QCOMPARE(s.server.tileRequests(), QStringList{"1/2/0"});
    QCOMPARE(cornerColour(done.at(0).at(1).value<QImage>()), FaultTileServer::tileColour(1, 2, 0));
    QCOMPARE(cornerColour(QImage(path)), FaultTileServer::tileColour(1, 2, 0));
}

void tst_WebRequester::queueNewestFirst()
{
    Service s;
    QVERIFY(s.ready());
    s.server.setDefaultFault(FaultTileServer::Hold);
    QSignalSpy done(s.requester(), &WebRequester::sigImageCompleted);
    for (uint c = 0; c < 6; ++c)
        s.requester()->slotRetrieveTile(s.tile(2, c, 0), 256);
    // As many on the wire as Qt opens connections to one host.
    QVERIFY(waitFor([&] { return s.server.heldRequests() == 6; }));
    // The seventh and eighth wait in the requester; the eighth, newer, goes first.
    s.requester()->slotRetrieveTile(s.tile(2, 0, 1), 256);
    s.requester()->slotRetrieveTile(s.tile(2, 1, 1), 256);
    // Admission is immediate: with six in flight no seventh reply exists to reach the server.
    QCOMPARE(s.requester()->getDownloadsInFlight(), 6);
    QCOMPARE(s.requester()->getWaitingRequestCount(), 2);
    QCOMPARE(s.server.heldRequests(), 6);
    auto waitingColumns = [&] {
        QList<uint> columns;
        for (const auto& request : s.requester()->getWaitingRequests())
            columns << request.tile->getColumn();
        return columns;
    };
    QCOMPARE(waitingColumns(), (QList<uint>{0, 1}));
    // One download ends: the newest waiting request is the one that starts.
    s.server.releaseOne();
    QVERIFY(waitFor([&] { return done.count() == 1; }));
    QCOMPARE(s.requester()->getDownloadsInFlight(), 6);
    QCOMPARE(waitingColumns(), QList<uint>{0});
    s.server.setDefaultFault(FaultTileServer::Ok);
    s.server.release();
    QVERIFY(waitFor([&] { return done.count() == 8; }));
    QCOMPARE(s.server.tileRequests().size(), 8);
    QVERIFY(s.server.maximumOpenRequests() <= 6);
}

void tst_WebRequester::faults_data()
{
    using F = FaultTileServer;
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QList<int>>("delays");
    QTest::newRow("404: absent at once, parent stands in") << QList<int>{F::NotFound} << false << 1 << QList<int>{};
    QTest::newRow("410: absent at once") << QList<int>{F::Gone} << false << 1 << QList<int>{};
    QTest::newRow("500 then a tile") << QList<int>{F::ServerError} << true << 2 << QList<int>{500};
    QTest::newRow("garbage body then a tile") << QList<int>{F::Garbage} << true << 2 << QList<int>{500};
    QTest::newRow("truncated body then a tile") << QList<int>{F::Truncated} << true << 2 << QList<int>{500};
    QTest::newRow("redirect on the same host is followed") << QList<int>{F::Redirect} << true << 2 << QList<int>{};
    QTest::newRow("redirect to another host: not followed, absent")
        << QList<int>{F::RedirectAway} << false << 1 << QList<int>{};
    QTest::newRow("stall times out, then a tile") << QList<int>{F::Stall} << true << 2 << QList<int>{500};
    QTest::newRow("three failures back off")
        << QList<int>{F::ServerError, F::Garbage, F::ServerError} << true << 4 << QList<int>{500, 1000, 2000};
    // Then the capabilities tell whether the service answers again.
    QTest::newRow("500 for ever: five retries, then absent")
        << QList<int>{F::ServerError, F::ServerError, F::ServerError, F::ServerError, F::ServerError, F::ServerError}
        << false << 6 << QList<int>{500, 1000, 2000, 4000, 8000, 500};
    QTest::newRow("image over 4096 pixels: absent") << QList<int>{F::HugeImage} << false << 1 << QList<int>{};
    QTest::newRow("body announced over 16 MiB: absent, not read")
        << QList<int>{F::Oversize} << false << 1 << QList<int>{};
    QTest::newRow("service exception report: absent at once") << QList<int>{F::Exception} << false << 1 << QList<int>{};
    QTest::newRow("tile twice the matrix's size: scaled into its place")
        << QList<int>{F::DoubleSize} << true << 1 << QList<int>{};
}

void tst_WebRequester::faults()
{
    QFETCH(QList<int>, script);
    QFETCH(bool, completed);
    QFETCH(int, requests);
    QFETCH(QList<int>, delays);
    Service s;
    QVERIFY(s.ready());
    // Only the stall row waits for it; the real time-out is 20 s. Long enough that a good
    // answer on a loaded machine never reaches it.
    if (QTest::currentDataTag() == QLatin1String("stall times out, then a tile"))
        s.requester()->setTransferTimeout(1500);
    QList<FaultTileServer::Fault> faults;
    for (int f : script)
        faults << FaultTileServer::Fault(f);
    s.server.setScript(faults);
    QSignalSpy done(s.requester(), &WebRequester::sigImageCompleted);
    QSignalSpy absent(s.requester(), &WebRequester::sigImageUnavailable);
    WebTile* t = s.tile(1, 1, 0);
    s.requester()->slotRetrieveTile(t, 256);
    QVERIFY(waitFor([&] { return done.count() + absent.count() == 1; }));
    QVERIFY(waitFor([&] { return s.idle(); }));
    QCOMPARE(done.count(), completed ? 1 : 0);
    QCOMPARE(absent.count(), completed ? 0 : 1);
    QCOMPARE(s.server.tileRequests().size(), requests);
    QCOMPARE(s.delays, delays);
    // Never a wrong tile, and nothing of a failure in the cache.
    if (completed) {
        QCOMPARE(cornerColour(done.at(0).at(1).value<QImage>()), FaultTileServer::tileColour(1, 1, 0));
        QCOMPARE(done.at(0).at(1).value<QImage>().size(), QSize(256, 256));
    }
    QCOMPARE(QFile::exists(s.expectedCacheFile(1, 1, 0)), completed);
    QVERIFY(!s.server.requests().join(' ').contains(QLatin1String("elsewhere")));
}

void tst_WebRequester::givingUpIsLoggedOnce()
{
    Service s;
    QVERIFY(s.ready());
    s.server.setDefaultFault(FaultTileServer::ServerError);
    MessageLog log;
    QSignalSpy absent(s.requester(), &WebRequester::sigImageUnavailable);
    s.requester()->slotRetrieveTile(s.tile(1, 0, 0), 256);
    s.requester()->slotRetrieveTile(s.tile(1, 1, 0), 256);
    QVERIFY(waitFor([&] { return absent.count() == 2; }));
    // Once for the service, naming it and what failed.
    QCOMPARE(log.warnings().size(), 1);
    QVERIFY2(log.warnings().first().startsWith(
                 QStringLiteral("Could not download the tile (please your check access rights to this content). "
                                "http://127.0.0.1:%1/wmts (layer 'tiles', matrix set 'grid'): ")
                     .arg(s.server.port())),
             qPrintable(log.warnings().first()));
    QVERIFY(log.warnings().first().contains(QLatin1String("500")));
}

void tst_WebRequester::logsHideKeys()
{
    FaultTileServer server;
    QTemporaryDir cache;
    temporaryDirectory = QDir(cache.path());
    MessageLog log;
    {
        const QString url = QStringLiteral("http://user:s3cret@127.0.0.1:%1/wmts?SERVICE=WMTS&LAYER=tiles&"
                                           "TILEMATRIXSET=grid&apikey=K3Y")
                                .arg(server.port());
        TileManager manager(nullptr, 2.0, url, false);
        QGraphicsScene scene(0, 0, 2, 1);
        Geometry::EquirectangularProjection projection;
        QMap<float, uint> levels;
        QVERIFY(waitFor([&] { return manager.isReady(); }));
        manager.getTileMatrixSet()->initialize(&scene, &projection, levels);
        manager.getWebRequester()->setRetryScheduler(
            [](int, std::function<void()> retry) { QTimer::singleShot(0, retry); });
        server.setDefaultFault(FaultTileServer::ServerError);
        QSignalSpy absent(manager.getWebRequester(), &WebRequester::sigImageUnavailable);
        WebTile tile(QStringLiteral("1"), 1, 0, 0, 256);
        manager.getWebRequester()->slotRetrieveTile(&tile, 256);
        QVERIFY(waitFor([&] { return absent.count() == 1; }));
        QVERIFY(server.requests().join(' ').contains(QLatin1String("apikey=K3Y")));
    }
    temporaryDirectory = QDir(QString());
    QStringList all = log.messages(QtDebugMsg) + log.warnings() + log.criticals();
    QVERIFY(!all.isEmpty());
    for (const QString& line : qAsConst(all)) {
        QVERIFY2(!line.contains(QLatin1String("K3Y")) && !line.contains(QLatin1String("s3cret")), qPrintable(line));
    }
}

void tst_WebRequester::cacheBudget()
{
    Service s;
    QVERIFY(s.ready());
    QSignalSpy done(s.requester(), &WebRequester::sigImageCompleted);
    s.requester()->slotRetrieveTile(s.tile(2, 0, 0), 256);
    QVERIFY(waitFor([&] { return done.count() == 1; }));
    const qint64 one = QFileInfo(s.expectedCacheFile(2, 0, 0)).size();
    QVERIFY(one > 0);
    // Each tile written gets a time of its own in the past, in the order written, whatever the
    // file system's time resolution; the next one written is newer than all.
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-3600);
    auto dated = [&](uint column) {
        QFile file(s.expectedCacheFile(2, column, 0));
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(past.addSecs(column), QFileDevice::FileModificationTime);
    };
    QVERIFY(dated(0));
    // Room for about three tiles, trimmed to about two: the oldest go first.
    s.requester()->setCacheBudget(one * 3 + one / 2, one * 2 + one / 2);
    for (uint c = 1; c < 5; ++c) {
        s.requester()->slotRetrieveTile(s.tile(2, c, 0), 256);
        QVERIFY(waitFor([&] { return done.count() == int(c) + 1; }));
        QVERIFY(dated(c));
    }
    qint64 total = 0;
    QDirIterator it(s.requester()->getCacheDirectory().absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The budget is that of the tiles; the capabilities document is kept aside.
        if (it.fileName() != WebRequester::capabilitiesFileName)
            total += it.fileInfo().size();
    }
    QVERIFY(total <= one * 3 + one / 2);
    QVERIFY(QFile::exists(s.requester()->getCacheDirectory().filePath(WebRequester::capabilitiesFileName)));
    QVERIFY(!QFile::exists(s.expectedCacheFile(2, 0, 0)));
    QVERIFY(QFile::exists(s.expectedCacheFile(2, 4, 0)));
}

void tst_WebRequester::unwritableRoot()
{
    FaultTileServer server;
    QTemporaryDir dir;
    // A file where the root should be: nothing can be created below it, whoever runs the test.
    const QString root = dir.filePath(QStringLiteral("not-a-directory"));
    QFile blocker(root);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    temporaryDirectory = QDir(root);
    MessageLog log;
    {
        TileManager manager(nullptr, 2.0, server.url(), false);
        QGraphicsScene scene(0, 0, 2, 1);
        Geometry::EquirectangularProjection projection;
        QMap<float, uint> levels;
        QVERIFY(waitFor([&] { return manager.isReady(); }));
        manager.getTileMatrixSet()->initialize(&scene, &projection, levels);
        QSignalSpy done(manager.getWebRequester(), &WebRequester::sigImageCompleted);
        WebTile a(QStringLiteral("1"), 1, 0, 0, 256);
        WebTile b(QStringLiteral("1"), 1, 1, 0, 256);
        manager.getWebRequester()->slotRetrieveTile(&a, 256);
        manager.getWebRequester()->slotRetrieveTile(&b, 256);
        QVERIFY(waitFor([&] { return done.count() == 2; }));
    }
    temporaryDirectory = QDir(QString());
    // The tiles still show; the failure to keep them is said once.
    QCOMPARE(log.warnings().size(), 1);
    QVERIFY(log.warnings().first().startsWith(QLatin1String("Could not write the web tile cache in ")));
}

void tst_WebRequester::capabilitiesRetried_data()
{
    using F = FaultTileServer;
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<bool>("initialized");
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<QStringList>("warnings");
    const QString unread = QStringLiteral("Could not read the web service capabilities. http://127.0.0.1:PORT/wmts "
                                          "(layer 'tiles', matrix set 'grid'): ");
    QTest::newRow("500 then the document") << QList<int>{F::ServerError} << true << QList<int>{500} << QStringList{};
    QTest::newRow("truncated then the document")
        << QList<int>{F::Truncated} << true << QList<int>{500} << QStringList{};
    QTest::newRow("404: no retry") << QList<int>{F::NotFound} << false << QList<int>{}
                                   << QStringList{unread + "ContentNotFoundError (HTTP status 404)"};
    QTest::newRow("a late server: 500 six times, then the document")
        << QList<int>{F::ServerError, F::ServerError, F::ServerError, F::ServerError, F::ServerError, F::ServerError}
        << true << QList<int>{500, 1000, 2000, 4000, 8000, 16000}
        << QStringList{unread + "InternalServerError (HTTP status 500)"};
}

void tst_WebRequester::capabilitiesRetried()
{
    QFETCH(QList<int>, script);
    QFETCH(bool, initialized);
    QFETCH(QList<int>, delays);
    QFETCH(QStringList, warnings);
    FaultTileServer server;
    QList<FaultTileServer::Fault> faults;
    for (int f : script)
        faults << FaultTileServer::Fault(f);
    server.setCapabilitiesScript(faults);
    QTemporaryDir cache;
    temporaryDirectory = QDir(cache.path());
    MessageLog log;
    WMTSRequester requester(nullptr, server.url());
    QList<int> seen;
    requester.setRetryScheduler([&seen](int ms, std::function<void()> retry) {
        seen << ms;
        QTimer::singleShot(0, retry);
    });
    QSignalSpy ready(&requester, &WebRequester::sigRequesterInitialized);
    requester.slotInitialize();
    QVERIFY(waitFor([&] { return server.requests().size() == delays.size() + 1; }));
    // The last answer handled: the requester ready, or its refusal logged.
    QVERIFY(waitFor([&] { return initialized ? ready.count() == 1 : log.warnings().size() == warnings.size(); }));
    temporaryDirectory = QDir(QString());
    QCOMPARE(ready.count(), initialized ? 1 : 0);
    QCOMPARE(requester.isInitialized(), initialized);
    QCOMPARE(seen, delays);
    QCOMPARE(log.warnings(), warnings.replaceInStrings(QStringLiteral("PORT"), QString::number(server.port())));
}

void tst_WebRequester::capabilitiesBackOff_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("delay");
    QTest::newRow("first retry") << 0 << 500;
    QTest::newRow("fifth retry") << 4 << 8000;
    QTest::newRow("sixth: doubling goes on") << 5 << 16000;
    QTest::newRow("seventh") << 6 << 32000;
    QTest::newRow("eighth: capped at a minute") << 7 << 60000;
    QTest::newRow("much later: still a minute") << 500 << 60000;
}

void tst_WebRequester::capabilitiesBackOff()
{
    QFETCH(int, attempt);
    QFETCH(int, delay);
    QCOMPARE(WebRequester::capabilitiesRetryDelay(attempt), delay);
}

void tst_WebRequester::slowServerIsNeverCancelled()
{
    Service s;
    QVERIFY(s.ready());
    FakeClock clock;
    s.requester()->setTimeoutScheduler(clock.scheduler());
    s.requester()->setRetryScheduler(clock.scheduler());
    s.server.setDefaultFault(FaultTileServer::Hold);
    QSignalSpy done(s.requester(), &WebRequester::sigImageCompleted);
    for (uint c = 0; c < 8; ++c)
        s.requester()->slotRetrieveTile(s.tile(2, c, 0), 256);
    QVERIFY(waitFor([&] { return s.server.heldRequests() == 6; }));
    // Each answer takes 12 s: the first six come at 12 s, and the last two go on the wire then.
    clock.advanceTo(12000);
    s.server.release();
    QVERIFY(waitFor([&] { return done.count() == 6 && s.server.heldRequests() == 2; }));
    // 24 s: the first requests' 20 s are past, the last two have waited 12 s for their answer.
    clock.advanceTo(24000);
    s.server.release();
    QVERIFY(waitFor([&] { return done.count() == 8; }));
    // None was cut and fetched again.
    QCOMPARE(s.server.tileRequests().size(), 8);
    // Every time-out left runs at once on the test's clock: none sends a tile again or leaves a
    // retry behind.
    clock.advanceTo(60000);
    QCOMPARE(s.requester()->getDownloadsInFlight(), 0);
    QCOMPARE(s.requester()->getWaitingRequestCount(), 0);
    QVERIFY(clock.tasks.isEmpty());
    QCOMPARE(s.server.tileRequests().size(), 8);
}

void tst_WebRequester::arrivingDataKeepsATransferAlive_data()
{
    // The answer comes in pieces: the headers with the first, then one piece after each gap on
    // the test's clock; the transfer time-out is 20 s.
    QTest::addColumn<int>("pieces");
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<bool>("cut");
    QTest::newRow("a piece every 15 s for a minute: never cut") << 5 << QList<int>{15000, 15000, 15000, 15000} << false;
    QTest::newRow("a piece every 19.9 s") << 4 << QList<int>{19900, 19900, 19900} << false;
    QTest::newRow("nothing after the first piece for 40 s: cut and asked again") << 4 << QList<int>{40000} << true;
}

void tst_WebRequester::arrivingDataKeepsATransferAlive()
{
    QFETCH(int, pieces);
    QFETCH(QList<int>, gaps);
    QFETCH(bool, cut);
    Service s;
    QVERIFY(s.ready());
    FakeClock clock;
    s.requester()->setTimeoutScheduler(clock.scheduler());
    s.requester()->setRetryScheduler(clock.scheduler());
    s.server.setScript({FaultTileServer::Trickle});
    QSignalSpy done(s.requester(), &WebRequester::sigImageCompleted);
    WebTile* t = s.tile(1, 1, 0);
    s.requester()->slotRetrieveTile(t, 256);
    QVERIFY(waitFor([&] { return s.server.tricklingRequests() == 1; }));
    QPointer<QNetworkReply> reply;
    for (QNetworkReply* r : s.requester()->findChildren<QNetworkReply*>())
        if (r->isRunning() && r->url().query().contains(QLatin1String("GetTile"), Qt::CaseInsensitive))
            reply = r;
    QVERIFY(reply);
    // Each piece is in the reply, which the requester reads once it ends, before the clock moves;
    // a reply cut meanwhile is gone.
    auto arrived = [&](qint64 bytes) {
        waitFor([&] { return !reply || reply->bytesAvailable() >= bytes; });
        return !reply.isNull();
    };
    QVERIFY(arrived(s.server.trickle(pieces)));
    for (int gap : qAsConst(gaps)) {
        clock.advanceTo(clock.now + gap);
        if (cut)
            break;
        const qint64 sent = s.server.trickle(pieces);
        if (s.server.tricklingRequests() > 0)
            QVERIFY(arrived(sent));
    }
    if (cut) {
        // Aborted: the tile is asked for again after the first retry delay.
        QVERIFY(waitFor([&] { return s.requester()->getDownloadsInFlight() == 0; }));
        QCOMPARE(done.count(), 0);
        clock.advanceTo(clock.now + WebRequester::retryDelaysMs.first());
    }
    QVERIFY(waitFor([&] { return done.count() == 1; }));
    QCOMPARE(cornerColour(done.at(0).at(1).value<QImage>()), FaultTileServer::tileColour(1, 1, 0));
    QCOMPARE(s.server.tileRequests().size(), cut ? 2 : 1);
    QVERIFY(waitFor([&] { return s.requester()->getDownloadsInFlight() == 0; }));
    // What is left on the clock asks for nothing more.
    clock.advanceTo(clock.now + 120000);
    QCOMPARE(s.server.tileRequests().size(), cut ? 2 : 1);
    QCOMPARE(done.count(), 1);
}

void tst_WebRequester::keptCapabilitiesDownloadNothing()
{
    // A first run keeps the service's description; in the second the service does not describe
    // itself (its capabilities fail), though it would still send tiles.
    Service s;
    QVERIFY(s.ready());
    QSignalSpy firstDone(s.requester(), &WebRequester::sigImageCompleted);
    s.requester()->slotRetrieveTile(s.tile(1, 0, 0), 256);
    QVERIFY(waitFor([&] { return firstDone.count() == 1; }));
    s.server.setCapabilitiesScript(QVector<FaultTileServer::Fault>(8, FaultTileServer::ServerError).toList());
    s.server.clearCounts();

    TileManager offline(nullptr, 2.0, s.server.url(), false);
    FakeClock clock; // the capabilities are not asked for again within the test
    offline.getWebRequester()->setRetryScheduler(clock.scheduler());
    QVERIFY(waitFor([&] { return offline.isReady(); }));
    QVERIFY(offline.getWebRequester()->isUsingCachedCapabilities());
    QGraphicsScene scene(0, 0, 2, 1);
    QMap<float, uint> levels;
    offline.getTileMatrixSet()->initialize(&scene, &s.projection, levels);
    WebRequester* requester = offline.getWebRequester();
    QSignalSpy done(requester, &WebRequester::sigImageCompleted);
    QSignalSpy absent(requester, &WebRequester::sigImageUnavailable);
    WebTile cached(QStringLiteral("1"), 1, 0, 0, 256);
    WebTile missing(QStringLiteral("1"), 1, 1, 0, 256);
    requester->slotRetrieveTile(&cached, 256);
    requester->slotRetrieveTile(&missing, 256);
    // The cached tile shows; the other is given up at once, its parent standing in.
    QCOMPARE(done.count(), 1);
    QCOMPARE(cornerColour(done.at(0).at(1).value<QImage>()), FaultTileServer::tileColour(1, 0, 0));
    QCOMPARE(absent.count(), 1);
    QCOMPARE(absent.at(0).at(0).value<WebTile*>(), &missing);
    QCOMPARE(requester->getDownloadsInFlight(), 0);
    QCOMPARE(requester->getWaitingRequestCount(), 0);
}

void tst_WebRequester::stylesOfALayerShareNoTile_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("WMS") << "http://h/wms?SERVICE=WMS&LAYERS=ne2&STYLES=day&CRS=EPSG:4326&FORMAT=image/png"
                         << "http://h/wms?SERVICE=WMS&LAYERS=ne2&STYLES=night&CRS=EPSG:4326&FORMAT=image/png";
    QTest::newRow("WMS, the default style")
        << "http://h/wms?SERVICE=WMS&LAYERS=ne2&CRS=EPSG:4326&FORMAT=image/png"
        << "http://h/wms?SERVICE=WMS&LAYERS=ne2&STYLES=night&CRS=EPSG:4326&FORMAT=image/png";
    QTest::newRow("WMTS") << "http://h/wmts?SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=g&STYLE=day"
                          << "http://h/wmts?SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=g&STYLE=night";
}

void tst_WebRequester::stylesOfALayerShareNoTile()
{
    // Two styles of one layer are two pictures: the same tile of each has a file of its own.
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTemporaryDir cache;
    temporaryDirectory = QDir(cache.path());
    TileManager first(nullptr, 2.0, a, false, false);
    TileManager second(nullptr, 2.0, b, false, false);
    temporaryDirectory = QDir(QString());
    WebTile tile(QStringLiteral("2"), 2, 3, 1, 256);
    const QString one = first.getWebRequester()->cacheFilePath(&tile);
    const QString other = second.getWebRequester()->cacheFilePath(&tile);
    QVERIFY2(one != other, qPrintable(one));
}

void tst_WebRequester::requestsOfAViewLeftAreDropped()
{
    Service s;
    QVERIFY(s.ready());
    s.server.setDefaultFault(FaultTileServer::Hold);
    // Level 2 (8 x 4 tiles of 0.25): the west of the map, then the east, each 4 x 2 tiles.
    s.manager->displayTiles(QPointF(0.01, 0.01), QPointF(0.99, 0.49), 2, false);
    QVERIFY(waitFor([&] { return s.server.heldRequests() == 6; }));
    QCOMPARE(s.requester()->getWaitingRequestCount(), 2);
    s.manager->displayTiles(QPointF(1.01, 0.51), QPointF(1.99, 0.99), 2, false);
    s.manager->displayTiles(QPointF(1.01, 0.51), QPointF(1.99, 0.99), 2, false);
    s.server.setDefaultFault(FaultTileServer::Ok);
    s.server.release();
    auto loaded = [&](uint column, uint row) {
        AbstractTile* t = s.manager->findTile(2, column, row);
        return t && t->getState() == AbstractTile::LOADED;
    };
    QVERIFY(waitFor([&] {
        for (uint c = 4; c < 8; ++c)
            for (uint r = 2; r < 4; ++r)
                if (!loaded(c, r))
                    return false;
        return true;
    }));
    QVERIFY(waitFor([&] { return s.idle(); }));
    // The six on the wire for the west came; the two that waited were for a view left.
    QVERIFY2(!s.server.tileRequests().contains("2/3/0") && !s.server.tileRequests().contains("2/3/1"),
             qPrintable(s.server.tileRequests().join(' ')));
    QStringList requested = s.server.tileRequests();
    QCOMPARE(requested.removeDuplicates(), 0);
    int west = 0;
    for (uint c = 0; c < 4; ++c)
        for (uint r = 0; r < 2; ++r) {
            west += loaded(c, r) ? 1 : 0;
            AbstractTile* t = s.manager->findTile(2, c, r);
            QVERIFY(t && (t->getState() == AbstractTile::LOADED || t->getState() == AbstractTile::NEW));
        }
    QCOMPARE(west, 6);
}

void tst_WebRequester::twoLayersShareADownload()
{
    Service s;
    QVERIFY(s.ready());
    // A second tiled map on the same service and layer, with its own requester.
    TileManager other(nullptr, 2.0, s.server.url(), false);
    QVERIFY(waitFor([&] { return other.isReady(); }));
    QGraphicsScene scene(0, 0, 2, 1);
    QMap<float, uint> levels;
    other.getTileMatrixSet()->initialize(&scene, &s.projection, levels);
    s.server.setDefaultFault(FaultTileServer::Hold);
    QSignalSpy first(s.requester(), &WebRequester::sigImageCompleted);
    QSignalSpy second(other.getWebRequester(), &WebRequester::sigImageCompleted);
    WebTile mine(QStringLiteral("1"), 1, 2, 1, 256);
    s.requester()->slotRetrieveTile(s.tile(1, 2, 1), 256);
    other.getWebRequester()->slotRetrieveTile(&mine, 256);
    QVERIFY(waitFor([&] { return s.server.heldRequests() == 1; }));
    s.server.setDefaultFault(FaultTileServer::Ok);
    s.server.release();
    QVERIFY(waitFor([&] { return first.count() == 1 && second.count() == 1; }));
    QCOMPARE(cornerColour(second.at(0).at(1).value<QImage>()), FaultTileServer::tileColour(1, 2, 1));
    QCOMPARE(s.server.tileRequests(), QStringList{"1/2/1"});
}

void tst_WebRequester::failingServiceIsLoggedOncePerKind()
{
    Service s;
    QVERIFY(s.ready());
    s.server.setDefaultFault(FaultTileServer::ServerError);
    MessageLog log;
    QSignalSpy absent(s.requester(), &WebRequester::sigImageUnavailable);
    for (uint c = 0; c < 8; ++c)
        for (uint r = 0; r < 4; ++r)
            s.requester()->slotRetrieveTile(s.tile(2, c, r), 256);
    QVERIFY(waitFor([&] { return absent.count() == 32; }));
    QVERIFY(waitFor([&] { return s.idle(); }));
    // 32 tiles, 6 attempts each, logged as one failing service: the first failure and the giving
    // up; the count when the requester ends. The capabilities still answer, so the service is
    // not down and nothing is asked again.
    QCOMPARE(s.server.tileRequests().size(), 32 * 6);
    QCOMPARE(log.warnings().size(), 1);
    QCOMPARE(log.messages(QtDebugMsg).size(), 1);
    QVERIFY(log.messages(QtInfoMsg).isEmpty());
    s.manager.reset();
    QCOMPARE(log.messages(QtInfoMsg).size(), 1);
    QVERIFY2(log.messages(QtInfoMsg).first().startsWith(QLatin1String("192 tile downloads from http://127.0.0.1:")),
             qPrintable(log.messages(QtInfoMsg).first()));
}

void tst_WebRequester::exceptionReportIsLogged()
{
    Service s;
    QVERIFY(s.ready());
    s.server.setDefaultFault(FaultTileServer::Exception);
    MessageLog log;
    QSignalSpy absent(s.requester(), &WebRequester::sigImageUnavailable);
    s.requester()->slotRetrieveTile(s.tile(2, 0, 0), 256);
    s.requester()->slotRetrieveTile(s.tile(2, 1, 0), 256);
    QVERIFY(waitFor([&] { return absent.count() == 2; }));
    // Asked once each, never retried; the service's own words, once.
    QCOMPARE(s.server.tileRequests().size(), 2);
    QCOMPARE(s.delays, QList<int>{});
    QCOMPARE(log.warnings().size(), 1);
    QVERIFY2(log.warnings().first().endsWith(QLatin1String("the service answered: tile out of range")),
             qPrintable(log.warnings().first()));
}

QTEST_MAIN(tst_WebRequester)
#include "tst_WebRequester.moc"
