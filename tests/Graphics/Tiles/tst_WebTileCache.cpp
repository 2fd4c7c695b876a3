// The web tiles' disk cache under a root that other users may reach (a shared temporary
// directory is the usual place): the requester reads and writes only regular files it finds
// or makes in directories of its own user, made for that user alone, and follows no link. A
// link or anything else at the place of a file or a directory is left as it is, named once in
// the log, and the tiles still come from the service.

#include "Deadline.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TileMatrixSet.h"
#include "Graphics/Tiles/WebRequester.h"
#include "Graphics/Tiles/WebTile.h"

#include "FaultTileServer.h"
#include "MessageLog.h"

#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

using namespace Orbiscan;
using namespace Orbiscan::Graphics;

namespace {

template <typename Condition>
bool waitFor(Condition condition)
{
    return QTest::qWaitFor(condition, Deadline::generousMs);
}

int modeOf(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

bool isLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unthreaded requester on the fault server under a root of the test's own, and a second
// directory (elsewhere) where planted links point.
struct Cache
{
    Cache()
        : scene(0, 0, 2, 1)
    {
        root = QFileInfo(rootDir.path()).canonicalFilePath();
        temporaryDirectory = QDir(root);
    }
    ~Cache()
    {
        manager.reset();
        temporaryDirectory = QDir(QString());
    }
    QString serviceDirectory() const { return QDir(root).filePath(WebRequester::cacheDirectoryName(server.url())); }
    void start() { manager.reset(new TileManager(nullptr, 2.0, server.url(), false)); }
    bool ready()
    {
        if (!manager)
            start();
        if (!waitFor([this] { return manager->isReady(); }))
            return false;
        levels.clear();
        manager->getTileMatrixSet()->initialize(&scene, &projection, levels);
        return manager->getLevelCount() > 0;
    }
    WebRequester* requester() const { return manager->getWebRequester(); }
    WebTile* tile(uint level, uint column, uint row)
    {
        tiles.emplace_back(new WebTile(QString::number(level), level, column, row, 256));
        return tiles.back().get();
    }
    //! Asks for a tile and waits for its image; a null image when none came.
    QImage retrieve(WebTile* t)
    {
        QSignalSpy done(requester(), &WebRequester::sigImageCompleted);
        requester()->slotRetrieveTile(t, 256);
        if (!waitFor([&done] { return done.count() > 0; }))
            return QImage();
        return done.first().at(1).value<QImage>();
    }
    //! Where a tile is cached, its level directory removed again: a place the test may fill.
    QString placeOf(uint level, uint column, uint row)
    {
        const QString path = requester()->cacheFilePath(tile(level, column, row));
        QDir().rmdir(QFileInfo(path).path());
        return path;
    }

    FaultTileServer server;
    QTemporaryDir rootDir;
    QTemporaryDir elsewhere;
    QString root;
    std::vector<std::unique_ptr<WebTile>> tiles;
    QGraphicsScene scene;
    Geometry::EquirectangularProjection projection;
    QMap<float, uint> levels;
    std::unique_ptr<TileManager> manager;
};

QColor cornerOf(const QImage& image)
{
    return image.pixelColor(0, 0);
}

} // namespace

class tst_WebTileCache : public QObject
{
    Q_OBJECT

private slots:
    void directoriesAndFilesAreTheUsers();
    void existingDirectoryIsNarrowed();
    void capabilitiesNotWrittenThroughALink();
    void capabilitiesNotReadThroughALink();
    void tileAtTheCacheFilesPlace_data();
    void tileAtTheCacheFilesPlace();
    void levelDirectoryThatIsALink();
    void serviceDirectoryThatIsALink();
    void rootOthersMayChange_data();
    void rootOthersMayChange();
};

void tst_WebTileCache::directoriesAndFilesAreTheUsers()
{
    Cache c;
    // The root itself is made, as the program's "--tempdir" names its parent.
    c.root = QDir(c.root).filePath(QStringLiteral("Kartovian"));
    temporaryDirectory = QDir(c.root);
    QVERIFY(c.ready());
    QCOMPARE(modeOf(c.root), 0700);
    WebTile* t = c.tile(1, 2, 1);
    QVERIFY(!c.retrieve(t).isNull());
    const QString path = c.requester()->cacheFilePath(t);
    QVERIFY(waitFor([&path] { return QFileInfo::exists(path); }));
    QCOMPARE(modeOf(c.serviceDirectory()), 0700);
    QCOMPARE(modeOf(QFileInfo(path).path()), 0700);
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(modeOf(QDir(c.serviceDirectory()).filePath(WebRequester::capabilitiesFileName)), 0600);
}

// A cache made before, open to others' eyes: still the user's, it is used, for the user alone.
void tst_WebTileCache::existingDirectoryIsNarrowed()
{
    Cache c;
    QVERIFY(QDir().mkpath(c.serviceDirectory()));
    QVERIFY(::chmod(QFile::encodeName(c.serviceDirectory()).constData(), 0755) == 0);
    MessageLog log;
    QVERIFY(c.ready());
    QCOMPARE(modeOf(c.serviceDirectory()), 0700);
    QVERIFY(QFileInfo::exists(QDir(c.serviceDirectory()).filePath(WebRequester::capabilitiesFileName)));
    QCOMPARE(log.warnings(), QStringList());
}

// The kept capabilities replaced by a link to another file: the document is not saved through
// it (the other file keeps its content) and the link stays.
void tst_WebTileCache::capabilitiesNotWrittenThroughALink()
{
    Cache c;
    QVERIFY(QDir().mkpath(c.serviceDirectory()));
    const QString victim = c.elsewhere.filePath("victim");
    QVERIFY(writeFile(victim, "keep me"));
    const QString kept = QDir(c.serviceDirectory()).filePath(WebRequester::capabilitiesFileName);
    QVERIFY(QFile::link(victim, kept));
    MessageLog log;
    QVERIFY(c.ready());
    QCOMPARE(contentOf(victim), QByteArray("keep me"));
    QVERIFY(isLink(kept));
    QCOMPARE(log.warnings(),
             QStringList{QStringLiteral("The web tile cache file %1 is not written: a symbolic link.").arg(kept)});
}

// The service is down and the kept capabilities are a link to a description elsewhere: it is
// not read, and the map waits for the service.
void tst_WebTileCache::capabilitiesNotReadThroughALink()
{
    Cache c;
    c.server.setCapabilitiesScript(QList<FaultTileServer::Fault>() << FaultTileServer::ServerError);
    QVERIFY(QDir().mkpath(c.serviceDirectory()));
    const QString description = c.elsewhere.filePath("description.xml");
    QVERIFY(writeFile(description, FaultTileServer::geodeticCapabilities(3)));
    const QString kept = QDir(c.serviceDirectory()).filePath(WebRequester::capabilitiesFileName);
    QVERIFY(QFile::link(description, kept));
    MessageLog log;
    c.start();
    // The service's first answer fails, the kept description is tried then.
    QVERIFY(waitFor([&] { return c.manager->isReady() || !log.warnings().isEmpty(); }));
    QVERIFY(!c.manager->isReady());
    QCOMPARE(log.warnings(),
             QStringList{QStringLiteral("The web tile cache file %1 is not read: a symbolic link.").arg(kept)});
}

void tst_WebTileCache::tileAtTheCacheFilesPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a link to a picture elsewhere") << "link"
                                                   << "a symbolic link";
    QTest::newRow("a link to nothing yet") << "dangling"
                                           << "a symbolic link";
    QTest::newRow("a named pipe") << "pipe"
                                  << "not a regular file";
    QTest::newRow("a directory") << "directory"
                                 << "it is a directory";
}

// Whatever is at a tile's place, if not a regular file, is neither read (a pipe would keep the
// reader waiting) nor written through: the tile comes from the service, and what was there stays.
void tst_WebTileCache::tileAtTheCacheFilesPlace()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Cache c;
    QVERIFY(c.ready());
    const QString place = c.placeOf(2, 5, 3);
    QVERIFY(QDir().mkpath(QFileInfo(place).path()));
    const QString target = c.elsewhere.filePath("target.png");
    if (kind == "link") {
        QImage magenta(256, 256, QImage::Format_RGB32);
        magenta.fill(Qt::magenta);
        QVERIFY(magenta.save(target));
        QVERIFY(QFile::link(target, place));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(target, place));
    } else if (kind == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(place).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkpath(place));
    }
    const QByteArray before = contentOf(target);
    MessageLog log;
    const QImage image = c.retrieve(c.tile(2, 5, 3));
    QCOMPARE(cornerOf(image), FaultTileServer::tileColour(2, 5, 3));
    QCOMPARE(c.server.tileRequests(), QStringList{"2/5/3"});
    QCOMPARE(contentOf(target), before);
    QCOMPARE(QFileInfo::exists(target), kind == "link");
    QCOMPARE(log.warnings(),
             QStringList{QStringLiteral("The web tile cache file %1 is not read: %2.").arg(place, reason)});
}

// A level directory that is a link to a directory elsewhere is not entered: the tiles of that
// level are downloaded and not kept, and nothing is written where it points.
void tst_WebTileCache::levelDirectoryThatIsALink()
{
    Cache c;
    QVERIFY(c.ready());
    const QString level = QFileInfo(c.placeOf(1, 0, 0)).path();
    c.manager.reset();
    QVERIFY(QFile::link(c.elsewhere.path(), level));
    MessageLog log;
    QVERIFY(c.ready());
    const QImage image = c.retrieve(c.tile(1, 0, 0));
    QCOMPARE(cornerOf(image), FaultTileServer::tileColour(1, 0, 0));
    QVERIFY(isLink(level));
    QCOMPARE(QDir(c.elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    QCOMPARE(log.warnings(),
             QStringList{QStringLiteral("The web tile cache directory %1 is not used: a symbolic link.").arg(level)});
}

// The service's directory is a link to another directory: the cache is not used at all.
void tst_WebTileCache::serviceDirectoryThatIsALink()
{
    Cache c;
    QVERIFY(QFile::link(c.elsewhere.path(), c.serviceDirectory()));
    MessageLog log;
    QVERIFY(c.ready());
    const QImage image = c.retrieve(c.tile(1, 1, 0));
    QCOMPARE(cornerOf(image), FaultTileServer::tileColour(1, 1, 0));
    QCOMPARE(QDir(c.elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    QCOMPARE(
        log.warnings(),
        QStringList{QStringLiteral("The web tile cache %1 is not used: a symbolic link.").arg(c.serviceDirectory())});
}

void tst_WebTileCache::rootOthersMayChange_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("used");
    QTest::newRow("everyone may write: not used") << 0777 << false;
    QTest::newRow("the group may write: not used") << 0775 << false;
    QTest::newRow("everyone may write their own entries only (as /tmp): used") << 01777 << true;
    QTest::newRow("only the owner may write: used") << 0755 << true;
}

// Another user who may rename what is in the root could put a link where the service's
// directory was found safe: the cache is used only under a root that only its owner may change.
void tst_WebTileCache::rootOthersMayChange()
{
    QFETCH(int, mode);
    QFETCH(bool, used);
    Cache c;
    QVERIFY(::chmod(QFile::encodeName(c.root).constData(), mode_t(mode)) == 0);
    MessageLog log;
    QVERIFY(c.ready());
    QVERIFY(!c.retrieve(c.tile(1, 1, 0)).isNull());
    QCOMPARE(QFileInfo::exists(c.serviceDirectory()), used);
    if (used)
        QCOMPARE(log.warnings(), QStringList());
    else
        QCOMPARE(log.warnings(),
                 QStringList{QStringLiteral("The web tile cache %1 is not used: others may change the directory %2.")
                                 .arg(c.serviceDirectory(), c.root)});
}

QTEST_MAIN(tst_WebTileCache)
#include "tst_WebTileCache.moc"
