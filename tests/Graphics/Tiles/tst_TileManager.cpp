#include "Deadline.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/Tiles/AbstractTile.h"
#include "Graphics/Tiles/TileItem.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TileMatrixSet.h"
#include "Graphics/Tiles/WebRequester.h"
#include "Graphics/Tiles/WebTile.h"

#include "FaultTileServer.h"
#include "Graphics/GraphicsProcessValues.h"
#include "MessageLog.h"
#include "TilePyramid.h"

#include <MyException.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace Orbiscan::Graphics;

namespace {

using Range = QPair<int, int>;

// A manager over a pyramid in a 2 x 1 scene, its matrix set initialised as the tiled map does.
struct Fixture
{
    explicit Fixture(const QString& root)
        : scene(0, 0, 2, 1)
        , mapItem(new QGraphicsRectItem())
    {
        scene.addItem(mapItem);
        manager.reset(new TileManager(mapItem, 2.0, root, false));
        if (manager->isReady())
            manager->getTileMatrixSet()->initialize(&scene, nullptr, map);
    }
    ~Fixture() { manager.reset(); }

    QSet<Range> tilesOf(uint level) const
    {
        QSet<Range> tiles;
        const uint columns = 2u << level, rows = 1u << level;
        for (uint c = 0; c < columns; ++c)
            for (uint r = 0; r < rows; ++r)
                if (manager->findTile(level, c, r))
                    tiles.insert(Range(int(c), int(r)));
        return tiles;
    }
    int loadedCount() const
    {
        int n = 0;
        for (uint level = 0; level < manager->getLevelCount() && level < 6; ++level)
            for (const Range& t : tilesOf(level))
                if (manager->findTile(level, uint(t.first), uint(t.second))->getState() == AbstractTile::LOADED)
                    ++n;
        return n;
    }
    int withItemCount() const
    {
        int n = 0;
        for (uint level = 0; level < 6; ++level)
            for (const Range& t : tilesOf(level))
                if (manager->findTile(level, uint(t.first), uint(t.second))->getItem())
                    ++n;
        return n;
    }

    QGraphicsScene scene;
    QGraphicsRectItem* mapItem;
    QMap<float, uint> map;
    std::unique_ptr<TileManager> manager;
};

} // namespace

class tst_TileManager : public QObject
{
    Q_OBJECT

private slots:
    void tileSize_data();
    void tileSize();
    void tileSizeOutOfRange_data();
    void tileSizeOutOfRange();
    void relativeDirectory();
    void invalidSource();
    void columnRanges_data();
    void columnRanges();
    void displayedTiles_data();
    void displayedTiles();
    void tilesPerPaintAreBounded_data();
    void tilesPerPaintAreBounded();
    void absurdMatrices_data();
    void absurdMatrices();
    void parentFallback();
    void missingLevelZeroShowsNothing();
    void evictionCounting();
    void evictionKeepsLevelZero();
    void failedDownloadIsAskedAgain();
    void webRequestersStopWithTheApplication();
    void busyRequesterIsWaitedForAtMostItsTime();
};

void tst_TileManager::tileSize_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("expected");
    QTest::newRow("PNG at the top") << "top-png" << 64;
    QTest::newRow("PNG found deeper") << "deep-png" << 128;
    QTest::newRow("no image at all: none") << "empty" << -1;
    QTest::newRow("link loop: searched once, none") << "loop" << -1;
    QTest::newRow("JPEG only: the JPEG's width") << "jpeg" << 256;
    QTest::newRow("PNG wins over a JPEG found first") << "png-after-jpeg" << 32;
    QTest::newRow("a link to a named pipe first: passed over") << "pipe-link" << 64;
}

void tst_TileManager::tileSize()
{
    QFETCH(QString, layout);
    QTemporaryDir dir;
    const QString root = dir.path();
    if (layout == "top-png") {
        QVERIFY(TilePyramid::writeTile(root, 0, 0, 0, 64));
        QImage(64, 64, QImage::Format_RGB32).save(root + "/top.png");
    } else if (layout == "deep-png") {
        QVERIFY(TilePyramid::writeTile(root, 3, 0, 0, 128));
    } else if (layout == "loop") {
        QDir().mkpath(root + "/level0");
        QVERIFY(QFile::link(root, root + "/level0/up"));
    } else if (layout == "jpeg") {
        QVERIFY(TilePyramid::writeTile(root, 2, 0, 0, 256, "jpg"));
    } else if (layout == "png-after-jpeg") {
        QVERIFY(TilePyramid::writeTile(root, 0, 0, 0, 256, "jpg"));
        QVERIFY(TilePyramid::writeTile(root, 1, 0, 0, 32));
    } else if (layout == "pipe-link") {
        // A directory listing of files names links to pipes too; reading one would wait for ever.
        QTemporaryDir elsewhere;
        const QString pipe = elsewhere.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, root + "/top.png"));
        QVERIFY(TilePyramid::writeTile(root, 2, 0, 0, 64));
        QTEST(TileManager::findTileSize(root), "expected");
        return;
    }
    QTEST(TileManager::findTileSize(root), "expected");
    TileManager manager(nullptr, 2.0, root, false);
    QCOMPARE(manager.getTileMode(), int(TileManager::LOCAL));
    const int expected = QTest::currentDataTag() == QByteArray("no image at all: none") ||
                                 QTest::currentDataTag() == QByteArray("link loop: searched once, none")
                             ? 2048
                             : TileManager::findTileSize(root);
    QCOMPARE(manager.getTileSize(0), uint(expected));
}

void tst_TileManager::tileSizeOutOfRange_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("headerOnly");
    QTest::addColumn<bool>("shown");
    QTest::newRow("1 x 1: refused") << QSize(1, 1) << false << false;
    QTest::newRow("1 x 40,000: refused") << QSize(1, 40000) << false << false;
    QTest::newRow("15 px: refused") << QSize(15, 15) << false << false;
    QTest::newRow("16 px: shown") << QSize(16, 16) << false << true;
    QTest::newRow("4097 px: refused") << QSize(4097, 4097) << true << false;
    QTest::newRow("16,000 px: refused without decoding it") << QSize(16000, 16000) << true << false;
}

// The first tile gives the pyramid's tile size: outside 16 to 4096 px the pyramid is refused
// by name (tiny tiles make a paint of millions of them, huge ones tiles of gigabytes).
void tst_TileManager::tileSizeOutOfRange()
{
    QFETCH(QSize, size);
    QFETCH(bool, headerOnly);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString path = TilePyramid::tilePath(root, 0, 0, 0, "png");
    if (headerOnly) {
        QVERIFY(TilePyramid::writePngHeader(path, quint32(size.width()), quint32(size.height())));
    } else {
        QVERIFY(QDir().mkpath(root + "/level0"));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(path));
    }
    QVERIFY(TilePyramid::writeTile(root, 1, 0, 0, 256));
    MessageLog log;
    TileManager manager(nullptr, 2.0, root, false);
    QCOMPARE(manager.getTileMode(), int(shown ? TileManager::LOCAL : TileManager::INVALID));
    QCOMPARE(manager.isReady(), shown);
    if (shown) {
        QCOMPARE(manager.getTileSize(0), uint(size.width()));
        QVERIFY(log.warnings().isEmpty());
    } else {
        QCOMPARE(log.warnings(), QStringList{QStringLiteral("The tile pyramid %1 is not shown: its tiles are %2 px "
                                                            "wide, outside 16 to 4096 px.")
                                                 .arg(root)
                                                 .arg(size.width())});
    }
}

void tst_TileManager::relativeDirectory()
{
    // Relative sources are taken against the parent of the program's directory.
    const QString parent = QCoreApplication::applicationDirPath() + "/..";
    QTemporaryDir dir(parent + "/tiles-XXXXXX");
    QVERIFY(dir.isValid());
    QVERIFY(TilePyramid::writeTile(dir.path(), 0, 0, 0, 16));
    const QString relative = QFileInfo(dir.path()).fileName();
    TileManager manager(nullptr, 2.0, relative, false);
    QCOMPARE(manager.getTileMode(), int(TileManager::LOCAL));
    QCOMPARE(manager.getTileDirectory(), QFileInfo(dir.path()).canonicalFilePath());
    QCOMPARE(manager.getTileSize(0), 16u);
}

void tst_TileManager::invalidSource()
{
    MessageLog log;
    const QString source = QStringLiteral("/no/such/tile/directory");
    TileManager manager(nullptr, 2.0, source, false);
    QCOMPARE(manager.getTileMode(), int(TileManager::INVALID));
    QVERIFY(!manager.isReady());
    QCOMPARE(log.warnings(), QStringList{"Invalid texture tile URL : /no/such/tile/directory"});
    QCOMPARE(manager.getTileOrigin(qMakePair(1u, 1u), 1), QPointF(0, 0));
    try {
        manager.getTileSize(0);
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(),
                 QStringLiteral("Can't use \"uint Orbiscan::Graphics::TileManager::getTileSize(uint)\" with INVALID "
                                "tile mode"));
    }
    manager.displayTiles(QPointF(0, 0), QPointF(2, 1), 0, false); // hides, requests nothing
}

void tst_TileManager::columnRanges_data()
{
    QTest::addColumn<int>("ax");
    QTest::addColumn<int>("bx");
    QTest::addColumn<int>("nx");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<Range>>("ranges");
    QTest::newRow("plain view: one range from S") << 1 << 3 << 2 << 7 << QList<Range>{{0, 3}};
    QTest::newRow("view at the right end: one range") << 5 << 7 << 3 << 7 << QList<Range>{{3, 7}};
    QTest::newRow("wrapped view (right edge in column 0): S to ax, then ax + 1 to E")
        << 7 << 0 << 2 << 7 << QList<Range>{{0, 7}, {7, 7}};
    QTest::newRow("wrapped view, wide: S to ax, then ax + 1 to E") << 5 << 2 << 5 << 15 << QList<Range>{{0, 5}, {6, 9}};
    QTest::newRow("left edge far before the right: E + 1 to bx, then ax to E")
        << 0 << 9 << 2 << 15 << QList<Range>{{2, 9}, {0, 1}};
    QTest::newRow("ranges clamp to the matrix, at least one column") << 9 << 12 << 2 << 7 << QList<Range>{{7, 7}};
}

void tst_TileManager::columnRanges()
{
    QFETCH(int, ax);
    QFETCH(int, bx);
    QFETCH(int, nx);
    QFETCH(int, last);
    QTEST(TileManager::columnRanges(ax, bx, nx, last), "ranges");
}

void tst_TileManager::displayedTiles_data()
{
    QTest::addColumn<double>("xOffset");
    QTest::addColumn<QRectF>("view");
    QTest::addColumn<QList<int>>("columns"); // of level 2, rows 0 and 1
    QTest::newRow("no offset") << 0.0 << QRectF(0.3, 0.1, 0.5, 0.3) << QList<int>{0, 1, 2, 3};
    QTest::newRow("view across the seam of the pyramid")
        << -0.25 << QRectF(1.6, 0.1, 0.3, 0.3) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("view left of the shifted origin shows the wrapped column")
        << 0.5 << QRectF(0.3, 0.1, 0.5, 0.3) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
}

void tst_TileManager::displayedTiles()
{
    QFETCH(double, xOffset);
    QFETCH(QRectF, view);
    QFETCH(QList<int>, columns);
    QTemporaryDir dir; // no tiles: every displayed tile is created, none loads
    Fixture f(dir.path());
    f.manager->setXOffset(xOffset);
    f.manager->displayTiles(view.topLeft(), view.bottomRight(), 2, true);
    QSet<Range> expected;
    for (int c : columns)
        for (int r = 0; r <= 1; ++r)
            expected.insert(Range(c, r));
    QCOMPARE(f.tilesOf(2), expected);
    // Each displayed column's tile lies where its origin says, wrapped into the scene.
    const double origin = f.manager->getTileOrigin(qMakePair(7u, 0u), 2).x();
    QVERIFY(origin >= -0.25 && origin < 2.0);
}

void tst_TileManager::tilesPerPaintAreBounded_data()
{
    QTest::addColumn<uint>("level");
    QTest::addColumn<QRectF>("view");
    QTest::addColumn<uint>("shownLevel");
    QTest::addColumn<int>("tiles");
    QTest::newRow("the whole map at level 9: level 5 stands in") << 9u << QRectF(0, 0, 2, 1) << 5u << 64 * 32;
    QTest::newRow("the whole map at level 6: level 5 stands in") << 6u << QRectF(0, 0, 2, 1) << 5u << 64 * 32;
    QTest::newRow("the whole map at level 5: shown") << 5u << QRectF(0, 0, 2, 1) << 5u << 64 * 32;
    QTest::newRow("a corner at level 9: shown") << 9u << QRectF(0.001, 0.001, 0.05, 0.05) << 9u << 27 * 27;
}

// A view never asks for more than maximumTilesPerPaint tiles (a huge window of small tiles would
// make millions at the level its zoom asks for): a coarser level, within the bound, stands in.
void tst_TileManager::tilesPerPaintAreBounded()
{
    QFETCH(uint, level);
    QFETCH(QRectF, view);
    QFETCH(uint, shownLevel);
    QFETCH(int, tiles);
    QTemporaryDir dir; // no tiles: every displayed tile is created, none loads
    Fixture f(dir.path());
    f.manager->displayTiles(view.topLeft(), view.bottomRight(), level, true);
    QCOMPARE(f.tilesOf(shownLevel).size(), tiles);
    QVERIFY(tiles <= TileManager::maximumTilesPerPaint);
    for (uint finer = shownLevel + 1; finer <= level; ++finer)
        QVERIFY2(f.tilesOf(finer).isEmpty(), qPrintable(QString::number(finer)));
}

void tst_TileManager::absurdMatrices_data()
{
    QTest::addColumn<QString>("corner");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("shown");
    const QString scale = QStringLiteral("279541132.0143589");
    const QString size = QStringLiteral("2 1");
    QTest::newRow("corner 1e300 -1e300") << "1e300 -1e300" << scale << size << true;
    QTest::newRow("corner 90 -1e12") << "90 -1e12" << scale << size << true;
    QTest::newRow("corner -1e300 1e300") << "-1e300 1e300" << scale << size << true;
    QTest::newRow("scale 1e-10, 2 x 1 tiles: both in the view") << "90 -180"
                                                                << "1e-10" << size << true;
    QTest::newRow("scale 1e-10, 4e9 x 4e9 tiles: too many to show") << "90 -180"
                                                                    << "1e-10"
                                                                    << "4000000000 4000000000" << false;
    QTest::newRow("4e9 x 4e9 tiles far away") << "90 -1e12" << scale << "4000000000 4000000000" << true;
}

// A service's corner or scale may put the view a billion tiles away from its matrix, or make
// a tile a billionth of a pixel: the tiles are found in floating point, within the matrix, and
// never more than the bound.
void tst_TileManager::absurdMatrices()
{
    QFETCH(QString, corner);
    QFETCH(QString, scale);
    QFETCH(QString, size);
    QFETCH(bool, shown);
    FaultTileServer server;
    QString capabilities = QString::fromUtf8(FaultTileServer::geodeticCapabilities(1));
    capabilities.replace(QLatin1String("<TopLeftCorner>90 -180</TopLeftCorner>"),
                         QStringLiteral("<TopLeftCorner>%1</TopLeftCorner>").arg(corner));
    capabilities.replace(QRegularExpression(QStringLiteral("<ScaleDenominator>[^<]*</ScaleDenominator>")),
                         QStringLiteral("<ScaleDenominator>%1</ScaleDenominator>").arg(scale));
    capabilities.replace(QLatin1String("<MatrixWidth>2</MatrixWidth><MatrixHeight>1</MatrixHeight>"),
                         QStringLiteral("<MatrixWidth>%1</MatrixWidth><MatrixHeight>%2</MatrixHeight>")
                             .arg(size.section(' ', 0, 0), size.section(' ', 1, 1)));
    server.setCapabilities(capabilities.toUtf8());
    QTemporaryDir cache;
    Orbiscan::temporaryDirectory = QDir(cache.path());
    {
        TileManager manager(nullptr, 2.0, server.url(), false);
        QTRY_VERIFY_WITH_TIMEOUT(manager.isReady(), Deadline::generousMs);
        QGraphicsScene scene(0, 0, 2, 1);
        Orbiscan::Geometry::EquirectangularProjection projection;
        QMap<float, uint> levels;
        manager.getTileMatrixSet()->initialize(&scene, &projection, levels);
        QCOMPARE(manager.getLevelCount(), 1u);
        MessageLog log;
        // What is made lies in the matrix and is no more than the bound.
        auto made = [&manager, &size] {
            const AbstractTile* recent = manager.getMostRecentTile();
            int count = 0;
            for (const AbstractTile* t = recent; t && count <= TileManager::maximumTilesPerPaint; t = t->getNext()) {
                ++count;
                if (t->getColumn() >= size.section(' ', 0, 0).toUInt() ||
                    t->getRow() >= size.section(' ', 1, 1).toUInt())
                    return -1;
                if (t->getNext() == recent)
                    break;
            }
            return count;
        };
        manager.displayTiles(QPointF(0, 0), QPointF(2, 1), 0, true);
        QCOMPARE(made() > 0, shown);
        QVERIFY(made() <= TileManager::maximumTilesPerPaint);
        if (shown) {
            QVERIFY(log.warnings().isEmpty());
        } else {
            QCOMPARE(log.warnings().size(), 1);
            QVERIFY2(log.warnings().first().contains(QLatin1String("shows no tiles")),
                     qPrintable(log.warnings().first()));
        }
        manager.displayTiles(QPointF(0.5, 0.25), QPointF(1.0, 0.5), 0, true);
        QVERIFY(made() >= 0 && made() <= TileManager::maximumTilesPerPaint);
    }
    Orbiscan::temporaryDirectory = QDir(QString());
}

void tst_TileManager::parentFallback()
{
    QTemporaryDir dir;
    QVERIFY(TilePyramid::writePyramid(dir.path(), 1, 32)); // levels 0 and 1 only
    Fixture f(dir.path());
    // Level 2 is missing: its tiles become unavailable and their level-1 parents load.
    f.manager->displayTiles(QPointF(0.05, 0.05), QPointF(0.45, 0.2), 2, false);
    QCOMPARE(f.manager->findTile(2, 0, 0)->getState(), int(AbstractTile::UNAVAILABLE));
    AbstractTile* parent = f.manager->findTile(1, 0, 0);
    QVERIFY(parent);
    QTRY_COMPARE_WITH_TIMEOUT(parent->getState(), int(AbstractTile::LOADED), Deadline::generousMs);
    // While zooming (display-only) the loaded parent is what shows.
    f.manager->displayTiles(QPointF(0.05, 0.05), QPointF(0.45, 0.2), 2, true);
    QVERIFY(f.manager->getDisplayedItems().contains(parent->getItem()));
    QVERIFY(parent->getItem()->isVisible());
    QCOMPARE(parent->getItem()->parentItem(), static_cast<QGraphicsItem*>(f.mapItem));
    QCOMPARE(parent->getItem()->pos(), QPointF(0, 0));
    // The next paint hides what the last one showed before showing anew.
    f.manager->displayTiles(QPointF(1.55, 0.55), QPointF(1.95, 0.7), 1, true);
    QVERIFY(!parent->getItem()->isVisible());
}

void tst_TileManager::missingLevelZeroShowsNothing()
{
    QTemporaryDir dir;
    Fixture f(dir.path());
    f.manager->displayTiles(QPointF(0.1, 0.1), QPointF(0.4, 0.4), 0, false);
    QCOMPARE(f.manager->findTile(0, 0, 0)->getState(), int(AbstractTile::UNAVAILABLE));
    QVERIFY(f.manager->getDisplayedItems().isEmpty());
}

void tst_TileManager::evictionCounting()
{
    QTemporaryDir dir;
    QVERIFY(TilePyramid::writePyramid(dir.path(), 3, 64));
    Fixture f(dir.path());
    const double cost = double(AbstractTile::memoryCostOf(64));
    f.manager->setMemoryLimits(2000.0, 1000.0); // no eviction while filling
    // The whole of level 3 (16 x 8 tiles) loads.
    f.manager->displayTiles(QPointF(0.01, 0.01), QPointF(1.99, 0.99), 3, false);
    QTRY_COMPARE_WITH_TIMEOUT(f.loadedCount(), 128, Deadline::generousMs);
    QCOMPARE(f.manager->getMemoryCost(), 128 * cost);

    // Half of level 2 starts loading; eviction runs while those are still in flight.
    f.manager->setMemoryLimits(100 * cost, 40 * cost);
    f.manager->displayTiles(QPointF(0.01, 0.01), QPointF(0.99, 0.99), 2, false);
    // Only costs that were added are taken off again: the count matches the items.
    QTRY_COMPARE_WITH_TIMEOUT(f.manager->getMemoryCost(), f.withItemCount() * cost, Deadline::generousMs);
    auto inViewLoaded = [&f] {
        int n = 0;
        for (uint c = 0; c < 4; ++c)
            for (uint r = 0; r < 4; ++r)
                n += f.manager->findTile(2, c, r)->getState() == AbstractTile::LOADED ? 1 : 0;
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(inViewLoaded(), 16, Deadline::generousMs);
    // Shown tiles stay loaded.
    const QSet<TileItem*> shown = f.manager->getDisplayedItems();
    f.manager->displayTiles(QPointF(0.01, 0.01), QPointF(0.99, 0.99), 2, false);
    QTRY_COMPARE_WITH_TIMEOUT(f.manager->getDisplayedItems().size(), 16, Deadline::generousMs);
    const QSet<TileItem*> nowShown = f.manager->getDisplayedItems();
    f.manager->displayTiles(QPointF(0.01, 0.01), QPointF(0.99, 0.99), 2, false);
    QCOMPARE(f.manager->getDisplayedItems(), nowShown);
    for (TileItem* item : nowShown)
        QVERIFY(item->isVisible());
    QVERIFY(f.manager->getMemoryCost() <= 100 * cost);
    QCOMPARE(f.manager->getMemoryCost(), f.withItemCount() * cost);
    // The least recently used tiles went first: the first tiles of level 3 are unloaded.
    QCOMPARE(f.manager->findTile(3, 0, 0)->getState(), int(AbstractTile::TO_LOAD));
    QVERIFY(!f.manager->findTile(3, 0, 0)->getNext());
    Q_UNUSED(shown)
}

// The level-0 tiles stand in for every missing tile below them: eviction never unloads them,
// even when they are the least recently used and not shown.
void tst_TileManager::evictionKeepsLevelZero()
{
    QTemporaryDir dir;
    QVERIFY(TilePyramid::writePyramid(dir.path(), 3, 64));
    // Levels 1 and 2 are missing, and the east half of level 3.
    QVERIFY(QDir(dir.filePath(QStringLiteral("level1"))).removeRecursively());
    QVERIFY(QDir(dir.filePath(QStringLiteral("level2"))).removeRecursively());
    for (int column = 8; column < 16; ++column)
        for (int row = 0; row < 8; ++row)
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("level3/tx_%1_%2.png").arg(column).arg(row))));
    Fixture f(dir.path());
    const double cost = double(AbstractTile::memoryCostOf(64));

    // The whole map at level 0: both tiles load.
    f.manager->displayTiles(QPointF(0.01, 0.01), QPointF(1.99, 0.99), 0, false);
    QTRY_COMPARE_WITH_TIMEOUT(f.loadedCount(), 2, Deadline::generousMs);
    // Then a corner of level 3 under a ceiling of three tiles, shown twice: the second paint
    // finds six tiles loaded and evicts down to nothing it may unload.
    f.manager->setMemoryLimits(3 * cost, 0.0);
    f.manager->displayTiles(QPointF(0.01, 0.01), QPointF(0.2, 0.2), 3, false);
    QTRY_COMPARE_WITH_TIMEOUT(f.loadedCount(), 6, Deadline::generousMs);
    f.manager->displayTiles(QPointF(0.01, 0.01), QPointF(0.2, 0.2), 3, false);
    for (uint column = 0; column < 2; ++column) {
        AbstractTile* tile = f.manager->findTile(0, column, 0);
        QCOMPARE(tile->getState(), int(AbstractTile::LOADED));
        QVERIFY(tile->getItem());
    }
    QCOMPARE(f.manager->getMemoryCost(), f.withItemCount() * cost);

    // Where level 3 is missing, the level-0 tile shows at once in its place.
    f.manager->displayTiles(QPointF(1.6, 0.1), QPointF(1.7, 0.2), 3, false);
    AbstractTile* standIn = f.manager->findTile(0, 1, 0);
    QVERIFY(f.manager->getDisplayedItems().contains(standIn->getItem()));
    QVERIFY(standIn->getItem()->isVisible());
}

void tst_TileManager::failedDownloadIsAskedAgain()
{
    TileManager manager(nullptr, 2.0, QStringLiteral("http://tiles.invalid/wmts?SERVICE=WMTS&LAYER=a&TILEMATRIXSET=g"),
                        false);
    QCOMPARE(manager.getTileMode(), int(TileManager::WEB));
    QVERIFY(!manager.isReady()); // no tile matrix set until the requester has read the service
    WebTile tile(QStringLiteral("3"), 3, 1, 1, 256);
    tile.display(false, false);
    QCOMPARE(tile.getState(), int(AbstractTile::LOADING));
    QVERIFY(QMetaObject::invokeMethod(&manager, "slotWebLoadingFailed", Q_ARG(Orbiscan::Graphics::WebTile*, &tile)));
    QCOMPARE(tile.getState(), int(AbstractTile::NEW));
    QSignalSpy request(&tile, SIGNAL(sigRequestWebLoading(Orbiscan::Graphics::WebTile*, uint)));
    tile.display(false, false);
    QCOMPARE(request.count(), 1);
}

QTEST_MAIN(tst_TileManager)
#include "tst_TileManager.moc"

// The tiled maps last as long as the process; their requesters' threads must not: they are
// shut down and waited for when the application goes, a capabilities request still open.
void tst_TileManager::webRequestersStopWithTheApplication()
{
    FaultTileServer server;
    server.setCapabilitiesScript({FaultTileServer::Hold});
    QTemporaryDir cache;
    Orbiscan::temporaryDirectory = QDir(cache.path());
    auto* manager = new TileManager(nullptr, 2.0, server.url(), true);
    QVERIFY(manager->getWebRequester());
    QTRY_COMPARE_WITH_TIMEOUT(server.heldRequests(), 1, Deadline::generousMs);
    QVERIFY(TileManager::stopAllWebRequesters(Deadline::generousMs));
    QVERIFY(!manager->getWebRequester());
    QVERIFY(!manager->isReady());
    // Nothing of the requester is left to take the answer, and the manager still goes.
    server.release();
    // Once the answer has wholly left (its connection closed), whatever it could bring is queued.
    QTRY_COMPARE_WITH_TIMEOUT(server.connections(), 0, Deadline::generousMs);
    QCoreApplication::processEvents();
    QVERIFY(!manager->isReady());
    delete manager;
    Orbiscan::temporaryDirectory = QDir(QString());
}

// A requester's thread held up (here by the test; by the network library over a hostile answer
// in the program): a stop with a deadline gives up on it and says so, the manager keeping its
// requester; once the thread is free, the stop without one ends it.
void tst_TileManager::busyRequesterIsWaitedForAtMostItsTime()
{
    FaultTileServer server;
    QTemporaryDir cache;
    Orbiscan::temporaryDirectory = QDir(cache.path());
    auto manager = std::make_unique<TileManager>(nullptr, 2.0, server.url(), true);
    QTRY_VERIFY_WITH_TIMEOUT(manager->isReady(), Deadline::generousMs);
    // Other requesters, free: all are asked at once and stop while the held one is waited for,
    // whichever order they are stopped in.
    std::vector<std::unique_ptr<TileManager>> free;
    for (int i = 0; i < 3; ++i) {
        free.push_back(std::make_unique<TileManager>(nullptr, 2.0, server.url(), true));
        QTRY_VERIFY_WITH_TIMEOUT(free.back()->isReady(), Deadline::generousMs);
    }
    QSemaphore held;
    QSemaphore release;
    // Whatever fails below, the thread is let go.
    const auto letGo = qScopeGuard([&release] { release.release(); });
    QMetaObject::invokeMethod(manager->getWebRequester(), [&held, &release] {
        held.release();
        release.acquire();
    });
    QVERIFY(held.tryAcquire(1, Deadline::generousMs));
    QVERIFY(!TileManager::stopAllWebRequesters(1000));
    QVERIFY(manager->getWebRequester());
    for (const auto& other : free)
        QVERIFY(!other->getWebRequester());
    release.release();
    QVERIFY(TileManager::stopAllWebRequesters(Deadline::generousMs));
    QVERIFY(!manager->getWebRequester());
    manager.reset();
    free.clear();
    Orbiscan::temporaryDirectory = QDir(QString());
}
