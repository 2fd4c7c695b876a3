/*
 * Checks how a map tile moves between its states, what it asks of its parent meanwhile, and which
 * image files it accepts. display() is the usual way in: depending on the state it looks for the
 * file, loads it at once or in the background, shows the item, or emits a signal asking the parent
 * tile to stand in. The image comes from readImage() and ends up in a graphics item, which
 * unload() removes again. Small pyramids are written to temporary directories, with a colour for
 * each tile position, so one pixel tells which file was read. The last test does the same for a
 * web tile, which asks for its image by signal.
 */
#include "Graphics/Tiles/LocalTile.h"
#include "Graphics/Tiles/TileItem.h"
#include "Graphics/Tiles/WebTile.h"

#include "Deadline.h"
#include "MessageLog.h"
#include "TilePyramid.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

using namespace Orbiscan::Graphics;

class tst_LocalTile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void memoryCost_data();
    void memoryCost();
    void displayByState_data();
    void displayByState();
    void missingTileAsksTheDiskOnce();
    void backgroundLoad();
    void itemOfALoadedTile();
    void secondImageReusesTheItem();
    void unload_data();
    void unload();
    void readImage_data();
    void readImage();
    void firstFormatWins();
    void vanishedFileGivesAnEmptyImage();
    void notARegularFile_data();
    void notARegularFile();
    void replacedByAPipeIsNotWaitedFor();
    void tileTooLargeIsNotDecoded();
    void tileOfNoSizeIsNotDecoded_data();
    void tileOfNoSizeIsNotDecoded();
    void webTileLoad();

private:
    // Shared by several tests, which only read from it. Tests that add, remove or replace files
    // make a directory of their own, so the order of the tests does not matter.
    QTemporaryDir dir_;
};

// Qt Test calls this once before the first test. The numbers after the path are level, column, row
// and width in pixels. There is deliberately no tile at level 3 or 5, which other tests use as
// missing ones.
void tst_LocalTile::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(TilePyramid::writeTile(dir_.path(), 0, 0, 0, 64));
    QVERIFY(TilePyramid::writeTile(dir_.path(), 1, 1, 0, 100)); // not the tile size: scaled
    QVERIFY(TilePyramid::writeTile(dir_.path(), 2, 0, 0, 64));
}

void tst_LocalTile::memoryCost_data()
{
    QTest::addColumn<uint>("size");
    QTest::addColumn<float>("cost");
    // Four bytes for each pixel: 256 x 256 x 4 is 262,144 bytes, a quarter of a MiB. Doubling the
    // side makes the cost four times as large.
    QTest::newRow("256 px: 0.25 MiB") << 256u << 0.25f;
    QTest::newRow("512 px: 1 MiB") << 512u << 1.0f;
    QTest::newRow("2048 px: 16 MiB") << 2048u << 16.0f;
}

void tst_LocalTile::memoryCost()
{
    QFETCH(uint, size);
    const QString root = dir_.path();
    // The tile is never loaded: the cost follows the size given here, not the 64 px file on disk.
    LocalTile tile(root, 0, 0, 0, size);
    QTEST(tile.getMemoryCost(), "cost");
}

void tst_LocalTile::displayByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("displayOnly");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<QVariantList>("parentRequests"); // displayOnly argument of each request
    QTest::addColumn<bool>("shown");
    using T = AbstractTile;
    // The false passed on is the parent's own display-only argument. Since this tile cannot
    // appear, the parent is allowed to load its image.
    QTest::newRow("new, missing: unavailable, parent may load")
        << int(T::NEW) << false << false << int(T::UNAVAILABLE) << QVariantList{false} << false;
    // The file is there, yet the state stays NEW: a display-only request starts no work here, nor
    // in the parent.
    QTest::newRow("new, display-only: parent shows what it has")
        << int(T::NEW) << true << true << int(T::NEW) << QVariantList{true} << false;
    // Display-only is not passed on as it came: this tile has nothing to offer later, so the
    // parent gets false and may load.
    QTest::newRow("unavailable, display-only: parent may still load")
        << int(T::UNAVAILABLE) << false << true << int(T::UNAVAILABLE) << QVariantList{false} << false;
    // Loading at once leaves the tile LOADED, but this call neither shows it nor calls on the
    // parent.
    QTest::newRow("to load, present: loaded at once (synchronous)")
        << int(T::TO_LOAD) << true << false << int(T::LOADED) << QVariantList{} << false;
    // The tile's own image is on its way, so the parent only shows what it already has and starts
    // no load for a short wait.
    QTest::newRow("loading: parent stands in")
        << int(T::LOADING) << true << false << int(T::LOADING) << QVariantList{true} << false;
    QTest::newRow("loaded, display-only: shown")
        << int(T::LOADED) << true << true << int(T::LOADED) << QVariantList{} << true;
}

void tst_LocalTile::displayByState()
{
    QFETCH(int, state);
    QFETCH(bool, exists);
    QFETCH(bool, displayOnly);
    QFETCH(QVariantList, parentRequests);
    const QString root = dir_.path();
    // Level 2 has a file in the shared pyramid and level 3 has none.
    LocalTile tile(root, exists ? 2 : 3, 0, 0, 64);
    // LOADED has to be reached by a real load, since setting the number alone would leave the tile
    // with no item to show. The other states need no item.
    if (state == AbstractTile::LOADED)
        tile.load(true);
    else
        tile.setState(state);
    // The spies are created after the setup, so signals sent by load() are not counted.
    QSignalSpy parent(&tile, SIGNAL(sigParentDisplayRequested(bool)));
    QSignalSpy visible(&tile, SIGNAL(sigGraphicsItemIsVisible()));
    tile.display(displayOnly, true);
    QTEST(tile.getState(), "stateAfter");
    QVariantList requests;
    // The arguments are compared as well as the number of calls, because true and false ask
    // different things of the parent.
    for (const auto& call : parent)
        requests << call.at(0);
    QCOMPARE(requests, parentRequests);
    QTEST(visible.count() == 1, "shown");
    // After a load at once there is an item that has not been shown, so visibility is checked only
    // when the signal was sent.
    if (tile.getItem() && visible.count() == 1)
        QVERIFY(tile.getItem()->isVisible());
}

void tst_LocalTile::missingTileAsksTheDiskOnce()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    LocalTile tile(root, 1, 0, 0, 64);
    tile.display(false, true);
    QCOMPARE(tile.getState(), int(AbstractTile::UNAVAILABLE));
    // The file appearing later changes nothing: the parent keeps standing in.
    QVERIFY(TilePyramid::writeTile(root, 1, 0, 0, 64));
    // Created after the first display(), so the count below covers the second request alone.
    QSignalSpy parent(&tile, SIGNAL(sigParentDisplayRequested(bool)));
    tile.display(false, true);
    QCOMPARE(tile.getState(), int(AbstractTile::UNAVAILABLE));
    QCOMPARE(parent.count(), 1);
}

void tst_LocalTile::backgroundLoad()
{
    const QString root = dir_.path();
    LocalTile tile(root, 2, 0, 0, 64);
    QSignalSpy created(&tile, SIGNAL(sigGraphicsItemCreated()));
    QSignalSpy parent(&tile, SIGNAL(sigParentDisplayRequested(bool)));
    // The second argument false asks for a background load: the call returns while the tile is
    // still LOADING.
    tile.display(false, false);
    QCOMPARE(tile.getState(), int(AbstractTile::LOADING));
    QCOMPARE(parent.count(), 1);
    QCOMPARE(parent.at(0).at(0).toBool(), true);
    // wait() runs the event loop, without which the finished image could not be delivered to this
    // thread. It returns false if the time runs out.
    QVERIFY(created.wait(Deadline::generousMs));
    QCOMPARE(tile.getState(), int(AbstractTile::LOADED));
    QVERIFY(tile.getItem());
    // The colour belongs to level 2, column 0, row 0, which shows that the right file was read.
    QCOMPARE(tile.getItem()->pixmap().toImage().pixelColor(3, 3), TilePyramid::tileColour(2, 0, 0));
}

void tst_LocalTile::itemOfALoadedTile()
{
    const QString root = dir_.path();
    LocalTile tile(root, 2, 0, 0, 64);
    tile.load(true);
    TileItem* item = tile.getItem();
    QVERIFY(item);
    // Finer levels have to lie above coarser ones, so that a loaded tile covers the parent
    // standing in for it. Level 2 gives 3.
    QCOMPARE(item->zValue(), 3.0);
    // Level 2 has 4 tiles across a scene of width 1, each 64 px wide, so one pixel covers 1/256 of
    // the scene.
    QCOMPARE(item->scale(), 1.0 / (4 * 64));
    // Loading alone does not show the item: that is left to display().
    QVERIFY(!item->isVisible());
    // A set whose span is not 1 / 2^level gives its own scale.
    LocalTile other(root, 2, 0, 0, 64);
    // Set before loading, since the scale is read from the item the load creates. Half the scene
    // over 64 px gives 1/128, twice the scale above.
    other.setSceneSpan(0.5);
    other.load(true);
    QCOMPARE(other.getItem()->scale(), 0.5 / 64);
}

void tst_LocalTile::secondImageReusesTheItem()
{
    const QString root = dir_.path();
    LocalTile tile(root, 0, 0, 0, 64);
    tile.load(true);
    TileItem* first = tile.getItem();
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Hands over an image directly, in place of a finished read.
    tile.slotSetLoadedImage(red);
    // The same object must be kept: a new one would leave holders of the first pointer with an
    // outdated item.
    QCOMPARE(tile.getItem(), first);
    QCOMPARE(first->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
}

void tst_LocalTile::unload_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<float>("freed");
    QTest::addColumn<int>("stateAfter");
    using T = AbstractTile;
    QTest::newRow("new frees nothing") << int(T::NEW) << 0.0f << int(T::NEW);
    QTest::newRow("to load frees nothing") << int(T::TO_LOAD) << 0.0f << int(T::TO_LOAD);
    QTest::newRow("unavailable frees nothing") << int(T::UNAVAILABLE) << 0.0f << int(T::UNAVAILABLE);
    // 64 x 64 x 4 bytes is 16,384, or 0.015625 MiB. The state becomes TO_LOAD, not NEW, so the
    // next full display() loads the file again.
    QTest::newRow("loaded frees its image") << int(T::LOADED) << T::memoryCostOf(64) << int(T::TO_LOAD);
}

void tst_LocalTile::unload()
{
    QFETCH(int, state);
    const QString root = dir_.path();
    LocalTile tile(root, 0, 0, 0, 64);
    if (state == AbstractTile::LOADED)
        tile.load(true);
    else
        tile.setState(state);
    // The return value is what a memory count can be lowered by, so it has to be zero when there
    // was no image to drop.
    QTEST(tile.unload(), "freed");
    QTEST(tile.getState(), "stateAfter");
    QVERIFY(!tile.getItem());
}

void tst_LocalTile::readImage_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("column");
    QTest::addColumn<QSize>("size");
    QTest::newRow("right width: as is") << 0 << 0 << QSize(64, 64);
    // This file is 100 px wide on disk, so a result of 64 shows that the image was scaled.
    QTest::newRow("other width: scaled to the tile size") << 1 << 1 << QSize(64, 64);
    QTest::newRow("no file: empty image") << 5 << 0 << QSize();
}

void tst_LocalTile::readImage()
{
    QFETCH(int, level);
    QFETCH(int, column);
    const QString root = dir_.path();
    LocalTile tile(root, uint(level), uint(column), 0, 64);
    const QImage image = tile.readImage();
    // A null QImage reports 0 x 0, whereas the table uses an invalid QSize for no image, so the
    // two are brought together here.
    QTEST(image.isNull() ? QSize() : image.size(), "size");
}

void tst_LocalTile::firstFormatWins()
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    QVERIFY(formats.contains("bmp") && formats.contains("png"));
    // The result below rests on this order. If png came first, the png file would be the right
    // answer and the test would prove nothing about order.
    QVERIFY(formats.indexOf("bmp") < formats.indexOf("png"));
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(TilePyramid::writeTile(root, 0, 1, 0, 16, "png"));
    QVERIFY(TilePyramid::writeTile(root, 1, 1, 0, 16, "bmp")); // another colour, same place:
    // The colour depends on the position a tile was written for. Moving the level 1 bmp next to
    // the level 0 png gives one tile two files that can be told apart.
    QVERIFY(QFile::rename(TilePyramid::tilePath(root, 1, 1, 0, "bmp"), TilePyramid::tilePath(root, 0, 1, 0, "bmp")));
    LocalTile tile(root, 0, 1, 0, 16);
    QCOMPARE(tile.readImage().pixelColor(0, 0), TilePyramid::tileColour(1, 1, 0));
}

void tst_LocalTile::vanishedFileGivesAnEmptyImage()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(TilePyramid::writeTile(root, 0, 0, 0, 16));
    LocalTile tile(root, 0, 0, 0, 16);
    // The tile has to find its file before the file is removed, otherwise it would be a missing
    // tile, a different case.
    QVERIFY(tile.isAvailable());
    QVERIFY(QFile::remove(TilePyramid::tilePath(root, 0, 0, 0, "png")));
    tile.load(true);
    // A failed read still ends in LOADED with an empty pixmap, so the tile does not stay LOADING
    // for ever.
    QCOMPARE(tile.getState(), int(AbstractTile::LOADED));
    QVERIFY(tile.getItem()->pixmap().isNull());
}

void tst_LocalTile::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: taken
    QTest::newRow("named pipe") << "pipe"
                                << "not a regular file";
    QTest::newRow("directory") << "directory"
                               << "it is a directory";
    QTest::newRow("link to a named pipe") << "link to a pipe"
                                          << "not a regular file";
    QTest::newRow("link to a tile: followed") << "link to a tile" << QString();
}

// A tile path that names no regular file (a named pipe would keep its reader waiting for ever)
// is passed over by name: the tile is not available, its parent stands in, and the pyramid's
// other tiles go on.
void tst_LocalTile::notARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(TilePyramid::writeTile(root, 0, 0, 0, 16));
    // No tile is written at level 1, so its directory has to be made before anything can be placed
    // in it.
    QVERIFY(QDir().mkpath(root + "/level1"));
    const QString path = TilePyramid::tilePath(root, 1, 0, 0, "png");
    const QString pipe = root + "/pipe";
    // mkfifo() returns 0 on success. The pipe stands outside the level directories, where only a
    // link can lead a tile to it.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "directory")
        QVERIFY(QDir().mkpath(path));
    else if (kind == "link to a pipe")
        QVERIFY(QFile::link(pipe, path));
    else
        QVERIFY(QFile::link(TilePyramid::tilePath(root, 0, 0, 0, "png"), path));
    // Has to exist before display(), since it collects the warnings issued from then on.
    MessageLog log;
    LocalTile tile(root, 1, 0, 0, 16);
    QSignalSpy parent(&tile, SIGNAL(sigParentDisplayRequested(bool)));
    tile.display(false, true);
    if (reason.isEmpty()) {
        QCOMPARE(tile.getState(), int(AbstractTile::LOADED));
        // The link leads to the level 0 tile, so its colour is expected although the tile asked
        // for is at level 1.
        QCOMPARE(tile.getItem()->pixmap().toImage().pixelColor(0, 0), TilePyramid::tileColour(0, 0, 0));
        QVERIFY(log.warnings().isEmpty());
        return;
    }
    QCOMPARE(tile.getState(), int(AbstractTile::UNAVAILABLE));
    QCOMPARE(parent.count(), 1);
    // As with a missing file, the parent is allowed to load its image.
    QCOMPARE(parent.at(0).at(0).toBool(), false);
    // Exactly one warning, with the path and the reason. It is compared before readImage() is
    // called below, so only display() accounts for it.
    QCOMPARE(log.warnings(), QStringList{QStringLiteral("The tile %1 is left out: %2.").arg(path, reason)});
    // Read all the same (a request that was under way): nothing to wait for, nothing read.
    QVERIFY(tile.readImage().isNull());
    LocalTile other(root, 0, 0, 0, 16);
    QVERIFY(!other.readImage().isNull());
}

// The file was a tile when the manager asked, and is a named pipe when the worker reads it: the
// read does not wait for a writer, it says why it read nothing.
void tst_LocalTile::replacedByAPipeIsNotWaitedFor()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(TilePyramid::writeTile(root, 0, 0, 0, 16));
    LocalTile tile(root, 0, 0, 0, 16);
    // Asked while the file is still a normal image, so the tile goes on to the read. The swap
    // below happens between that answer and the load.
    QVERIFY(tile.isAvailable());
    const QString path = TilePyramid::tilePath(root, 0, 0, 0, "png");
    const QString pipe = root + "/pipe";
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(pipe, path));
    MessageLog log;
    tile.load(false);
    // Opening a pipe to read normally blocks until someone opens it to write, and nobody does
    // here. A read that waited would keep the tile LOADING until this time limit fails the test.
    QTRY_COMPARE_WITH_TIMEOUT(tile.getState(), int(AbstractTile::LOADED), 60000);
    QVERIFY(tile.getItem()->pixmap().isNull());
}

// One tile of a pyramid of small tiles says it is 16,000 px wide: it would take a gigabyte once
// decoded, before being scaled down. Its header is enough to leave it out.
void tst_LocalTile::tileTooLargeIsNotDecoded()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString path = TilePyramid::tilePath(root, 0, 0, 0, "png");
    // Only a header is written, with no picture data. The warning checked below gives the size, so
    // it can only have come from the header.
    QVERIFY(TilePyramid::writePngHeader(path, 16000, 16000));
    LocalTile tile(root, 0, 0, 0, 256);
    MessageLog log;
    QVERIFY(tile.readImage().isNull());
    QCOMPARE(
        log.warnings(),
        QStringList{
            QStringLiteral("The tile %1 is left out: it is 16000 x 16000 px, more than 4096 px on a side.").arg(path)});
}

void tst_LocalTile::tileOfNoSizeIsNotDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // A BMP of 8 x 8 whose header is made to say 65,535 x 100,000, and a PPM's text header:
    // sizes the framework's readers give no size for, and decoding would allocate 26 GB for.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // Saved as a valid picture first, so that only the two numbers changed below are out of the
    // ordinary.
    small.save(&buffer, "BMP");
    // Width and height, little-endian, after the file header and the info header's size.
    for (int i = 0; i < 4; ++i) {
        // Writes the lowest byte first: 65535 becomes FF FF 00 00, and 100000 becomes A0 86 01 00.
        bmp[18 + i] = char((65535u >> (8 * i)) & 0xFF);
        bmp[22 + i] = char((100000u >> (8 * i)) & 0xFF);
    }
    QTest::newRow("bmp saying 65535 x 100000") << bmp << QStringLiteral("its header gives no size");
    // The 64 bytes of pixel data are far fewer than the header announces, which does not matter as
    // the header alone has to settle the case.
    QTest::newRow("ppm saying 100000 x 65535")
        << QByteArray("P6\n100000 65535\n255\n") + QByteArray(64, '\x7f') << QStringLiteral("its header gives no size");
    // An icon whose one entry (256 x 256, the most an entry says) is a PNG saying 100,000 x
    // 65,535: the icon's header gives the entry's size, not the picture's.
    const QByteArray png = TilePyramid::pngHeader(100000, 65535);
    QByteArray ico = QByteArray::fromHex("0000010001000000000001002000");
    // The two numbers are the length of the png and where it starts. The 14 bytes above and these
    // 8 make 22, so the png follows directly.
    for (const quint32 value : {quint32(png.size()), 22u})
        for (int i = 0; i < 4; ++i)
            ico += char((value >> (8 * i)) & 0xFF);
    QTest::newRow("icon holding a png saying 100000 x 65535")
        << ico + png << QStringLiteral("it is an icon, whose header does not give the size of its picture");
}

// Decoding allocates the picture at the size its header gives, even when the reader would not
// say that size beforehand: a header that gives none is enough to leave the tile out.
void tst_LocalTile::tileOfNoSizeIsNotDecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString path = TilePyramid::tilePath(root, 0, 0, 0, "png");
    // The bytes are written by hand here, so the level's directory has to be made first.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the buffered bytes, so the tile reads the whole file.
    file.close();
    LocalTile tile(root, 0, 0, 0, 256);
    MessageLog log;
    QVERIFY(tile.readImage().isNull());
    QCOMPARE(log.warnings(), QStringList{QStringLiteral("The tile %1 is left out: %2.").arg(path, why)});
}

void tst_LocalTile::webTileLoad()
{
    WebTile tile(QStringLiteral("EPSG:4326:3"), 3, 5, 2, 256);
    QCOMPARE(tile.getLevelName(), QStringLiteral("EPSG:4326:3"));
    // Nothing was written to disk for this tile: a web tile counts as available without a file.
    QVERIFY(tile.isAvailable());
    // The signature is matched as text, so the argument type carries its full namespace as in the
    // signal's declaration.
    QSignalSpy request(&tile, SIGNAL(sigRequestWebLoading(Orbiscan::Graphics::WebTile*, uint)));
    QSignalSpy parent(&tile, SIGNAL(sigParentDisplayRequested(bool)));
    tile.display(false, false);
    // Nothing answers the request in this test, so the tile remains LOADING, and the parent is
    // asked once to stand in.
    QCOMPARE(tile.getState(), int(AbstractTile::LOADING));
    QCOMPARE(request.count(), 1);
    // The second argument is the tile size given to the constructor.
    QCOMPARE(request.at(0).at(1).toUInt(), 256u);
    QCOMPARE(parent.count(), 1);
}

// Unlike a test of plain geometry, this one needs the full application object, because QPixmap
// cannot be used without a GUI application.
QTEST_MAIN(tst_LocalTile)
#include "tst_LocalTile.moc"
