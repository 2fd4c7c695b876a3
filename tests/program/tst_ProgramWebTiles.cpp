// The whole program with the Earth's imagery from Debian's mapproxy serving the Natural Earth II
// tiles as WMTS and WMS: each screenshot of the equirectangular map is compared with the
// program's own screenshot of the local Natural Earth II pyramid (the local mosaic), as the
// mean difference of its colour channels over the map. A user's cache outlives a run: the
// sessions of a case share one cache directory.

#include "MapproxyServer.h"
#include "ProgramMission.h"
#include "ProgramRun.h"
#include "ProgramSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

using namespace ProgramMission;

const QString layerName = QStringLiteral("Imagery");
// The mean difference under which a picture is the local mosaic's: a lossless copy of the
// same tiles, drawn the same way, differs by rounding only.
const double sameAsTheMosaic = 1.0;

//! The test mission with one imagery layer: its element in the project file's "layers".
QString writeProject(const QTemporaryDir& dir, const QString& layer)
{
    return ProgramRun::missionWithLayers(dir, layer);
}

QString webLayer(const QString& url)
{
    return QStringLiteral("<webTiles name=\"%1\" url=\"%2\"/>").arg(layerName, url.toHtmlEscaped());
}

//! The test mission with the server's WMTS layer in the geodetic matrix set, written to dir.
QString wmtsProject(const QTemporaryDir& dir, const MapproxyServer& server)
{
    return writeProject(dir, webLayer(server.url(QStringLiteral("SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=geodetic"))));
}

bool startOnNaturalEarth(MapproxyServer& server)
{
    return server.startOnJpegPyramid(QStringLiteral(ORBISCAN_NE2_DIR "/shipped"), 3);
}

//! Mean absolute difference of the colour channels over the map's pixels (its edge left out).
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return 255.0;
    const int frame = ProgramRun::viewFrameWidth();
    const QPointF topLeft = ProgramRun::fittedPixel(a.size(), sceneSize(Equirectangular), QPointF(0.0, 0.0), frame);
    const QPointF bottomRight = ProgramRun::fittedPixel(a.size(), sceneSize(Equirectangular), QPointF(2.0, 1.0), frame);
    double sum = 0.0;
    qint64 count = 0;
    for (int y = int(std::ceil(topLeft.y())) + 2; y < int(bottomRight.y()) - 2; ++y)
        for (int x = int(std::ceil(topLeft.x())) + 2; x < int(bottomRight.x()) - 2; ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
            count += 3;
        }
    return count > 0 ? sum / double(count) : 255.0;
}

/*!
 * The screenshot once it shows ocean where the world has it, then again until two in a row are
 * equal: every tile there is has come.
 */
QImage settledShot(ProgramSession& session, const QString& name)
{
    QImage shot = session.screenshotWhen(name, [](const QImage& image) {
        const QPointF ocean =
            ProgramRun::fittedPixel(image.size(), sceneSize(Equirectangular),
                                    onMap(Equirectangular, QPointF(-30.0, -140.0)), ProgramRun::viewFrameWidth());
        const QColor o = image.pixelColor(ocean.toPoint());
        return o.blue() > o.red() + 30;
    });
    for (int same = 0; same < 2 && !shot.isNull();) {
        const QImage previous = shot;
        shot = session.screenshot(name);
        same = previous == shot ? same + 1 : 0;
    }
    return shot;
}

/*!
 * One run of the program on a project, the map shown with its imagery layer; the cache lives in
 * the directory given (the program's --tempdir), so that a later run finds it.
 */
struct Run
{
    Run(const QString& project, const QString& cacheRoot, int clientId = 1)
    {
        session.clientId = clientId;
        session.project = project;
        session.arguments << QStringLiteral("--tempdir") << cacheRoot;
    }
    bool start(QString* why)
    {
        if (!session.start(why))
            return false;
        session.send(QStringLiteral("CMD PROP WindowGeometry 0 0 %1 %2").arg(window.width()).arg(window.height()));
        session.send(QStringLiteral("CMD STRUCT LayerVisible \"Earth|%1\" true").arg(layerName));
        return session.sync(why);
    }
    //! The screenshot once it shows the mosaic (or the deadline passed), and its difference.
    QImage shotLike(const QImage& mosaic, double* difference)
    {
        const QImage shot = session.screenshotWhen(QStringLiteral("web"), [&](const QImage& image) {
            return meanDifference(image, mosaic) < sameAsTheMosaic;
        });
        *difference = meanDifference(shot, mosaic);
        return shot;
    }
    int countInErrors(const QString& text) { return session.errors().count(text); }

    ProgramSession session;
    //! The window's size: the view's scale picks the level shown.
    QSize window{900, 600};
};

} // namespace

class TestProgramWebTiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fullViewsAndWarmCache_data();
    void fullViewsAndWarmCache();
    void matrixSetChanges();
    void serverDown();
    void lateServer();
    void mapsReferenceSystemAsked();
    void polarMapRefuses();

private:
    bool check(const char* what, double difference, const QImage& shot);
    /*!
     * One run on a project and a cache: true when its screenshot comes to be the mosaic's. The
     * program's standard error goes to *errors when given.
     */
    bool showsTheMosaic(const QString& project, const QString& cache, const char* what, QString* errors = nullptr);

    QTemporaryDir work_;
    std::unique_ptr<MapproxyServer> server_;
    QImage mosaic_;
};

void TestProgramWebTiles::initTestCase()
{
    if (!ProgramRun::haveImagery())
        QSKIP("The Natural Earth II imagery was not fetched at configure time");
    server_.reset(new MapproxyServer());
    QVERIFY2(startOnNaturalEarth(*server_), qPrintable(server_->error()));
    // The local mosaic, drawn by the program itself from the local pyramid of the same tiles.
    const QString project = writeProject(work_, QStringLiteral("<localTiles name=\"%1\" path=\"%2\"/>")
                                                    .arg(layerName, QStringLiteral(ORBISCAN_NE2_DIR "/local")));
    QVERIFY(!project.isEmpty());
    QTemporaryDir cache;
    Run run(project, cache.path());
    QString why;
    QVERIFY2(run.start(&why), qPrintable(why));
    mosaic_ = settledShot(run.session, QStringLiteral("mosaic"));
    QVERIFY2(run.session.finish(&why), qPrintable(why));
    QVERIFY(!mosaic_.isNull());
}

bool TestProgramWebTiles::check(const char* what, double difference, const QImage& shot)
{
    qInfo("%s: mean difference %.3f of 255 against the local mosaic", what, difference);
    if (difference < sameAsTheMosaic)
        return true;
    qWarning("%s", qPrintable(ProgramRun::keepPair(mosaic_, shot, QStringLiteral("program-web-tiles"))));
    return false;
}

bool TestProgramWebTiles::showsTheMosaic(const QString& project, const QString& cache, const char* what,
                                         QString* errors)
{
    Run run(project, cache);
    QString why;
    if (!run.start(&why)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    double difference = 255.0;
    const QImage shot = run.shotLike(mosaic_, &difference);
    const bool ended = run.session.finish(&why);
    if (!ended)
        qWarning("%s", qPrintable(why));
    if (errors)
        *errors = run.session.errors();
    return check(what, difference, shot) && ended;
}

void TestProgramWebTiles::fullViewsAndWarmCache_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("request");
    QTest::newRow("WMTS") << "SERVICE=WMTS&LAYER=ne2&TILEMATRIXSET=geodetic"
                          << "REQUEST=GetTile";
    QTest::newRow("WMS") << "SERVICE=WMS&LAYERS=ne2&CRS=EPSG:4326&FORMAT=image/png"
                         << "REQUEST=GetMap";
}

void TestProgramWebTiles::fullViewsAndWarmCache()
{
    QFETCH(QString, query);
    QFETCH(QString, request);
    QTemporaryDir dir;
    const QString project = writeProject(dir, webLayer(server_->url(query)));
    QVERIFY(showsTheMosaic(project, dir.path(), "full view"));
    const int requests = server_->countRequests(request);
    QVERIFY(requests > 0);
    // A second run on the same cache: the same picture, and not one tile asked for.
    QVERIFY(showsTheMosaic(project, dir.path(), "warm cache"));
    QCOMPARE(server_->countRequests(request), requests);
}

void TestProgramWebTiles::matrixSetChanges()
{
    MapproxyServer server;
    QVERIFY2(startOnNaturalEarth(server), qPrintable(server.error()));
    QTemporaryDir dir;
    const QString project = wmtsProject(dir, server);
    {
        // A window twice as large shows, and so caches, the next finer level too.
        Run run(project, dir.path());
        run.window = QSize(1800, 1200);
        QString why;
        QVERIFY2(run.start(&why), qPrintable(why));
        const QImage shot = settledShot(run.session, QStringLiteral("large"));
        QVERIFY2(run.session.finish(&why), qPrintable(why));
        QVERIFY(!shot.isNull());
    }
    QVERIFY(showsTheMosaic(project, dir.path(), "before the change"));
    // Same URL, layer and set name, a coarser matrix first: every level index means another matrix.
    QVERIFY2(server.restart(true), qPrintable(server.error()));
    QVERIFY(showsTheMosaic(project, dir.path(), "after the matrix set changed"));
}

void TestProgramWebTiles::serverDown()
{
    MapproxyServer server;
    QVERIFY2(startOnNaturalEarth(server), qPrintable(server.error()));
    QTemporaryDir dir;
    const QString project = wmtsProject(dir, server);
    QVERIFY(showsTheMosaic(project, dir.path(), "with the server up"));
    server.stop();
    // Offline: the kept description and the cached tiles.
    QString errors;
    QVERIFY(showsTheMosaic(project, dir.path(), "with the server down", &errors));
    QCOMPARE(errors.count(QStringLiteral("kept in the cache is in use")), 1);
}

void TestProgramWebTiles::lateServer()
{
    // The server down when the program starts, and no cache: nothing to show until it comes up.
    MapproxyServer server;
    server.reservePort();
    QTemporaryDir fresh;
    QString why;
    double difference = 255.0;
    Run run(wmtsProject(fresh, server), fresh.path());
    QVERIFY2(run.start(&why), qPrintable(why));
    QVERIFY(QTest::qWaitFor([&] { return run.countInErrors(QStringLiteral("asking again after a while")) == 1; },
                            BrokerProcess::generousMs));
    QVERIFY2(startOnNaturalEarth(server), qPrintable(server.error()));
    const QImage shot = run.shotLike(mosaic_, &difference);
    QVERIFY2(run.session.finish(&why), qPrintable(why));
    QVERIFY(check("with a server that came up late", difference, shot));
    QCOMPARE(run.countInErrors(QStringLiteral("answers again")), 1);
}

void TestProgramWebTiles::mapsReferenceSystemAsked()
{
    // The URL names web Mercator; the equirectangular map asks for its own system.
    QTemporaryDir dir;
    const QString project = writeProject(
        dir, webLayer(server_->url(QStringLiteral("SERVICE=WMS&LAYERS=ne2&CRS=EPSG:3857&FORMAT=image/png"))));
    QVERIFY(showsTheMosaic(project, dir.path(), "EPSG:3857 URL on the equirectangular map"));
    QVERIFY(server_->countRequests(QStringLiteral("CRS=CRS%3A84")) > 0);
    QCOMPARE(server_->countRequests(QStringLiteral("CRS=EPSG%3A3857&")), 0);
}

void TestProgramWebTiles::polarMapRefuses()
{
    MapproxyServer server;
    QVERIFY2(startOnNaturalEarth(server), qPrintable(server.error()));
    QTemporaryDir dir;
    const QString project = wmtsProject(dir, server);
    Run run(project, dir.path(), 3);
    QString why;
    QVERIFY2(run.start(&why), qPrintable(why));
    run.session.screenshot(QStringLiteral("polar"));
    QVERIFY2(run.session.finish(&why), qPrintable(why));
    QCOMPARE(run.countInErrors(QStringLiteral("Warning: Projection of layer \"Imagery\" (Equirectangular, Mercator) is "
                                              "not compatible with the current projection (Polar). This layer will "
                                              "be ignored.")),
             1);
    // Shown by the broker and still nothing fetched for it.
    QCOMPARE(server.countRequests(QStringLiteral("SERVICE=WMTS")), 0);
}

QTEST_MAIN(TestProgramWebTiles)
#include "tst_ProgramWebTiles.moc"
