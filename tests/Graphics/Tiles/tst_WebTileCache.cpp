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

#include <QDirIterator>
#include <QScopeGuard>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The user nobody stands for another local user.
constexpr uid_t otherUser = 65534;

//! Gives a file, a directory or a link (not what it points to) to the other user.
bool giveAway(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), otherUser, otherUser) == 0;
}

//! A tile picture that no service of the tests paints, planted at \a path (its directory made).
bool plantTile(const QString& path)
{
    QImage magenta(256, 256, QImage::Format_RGB32);
    magenta.fill(Qt::magenta);
    return QDir().mkpath(QFileInfo(path).path()) && magenta.save(path, "PNG");
}

//! Everything under a directory, links not followed: names, kinds, owners, link targets, file
//! contents and times, so that a test sees whether anything there was touched.
QStringList treeOf(const QString& directory)
{
    QStringList entries;
    QDirIterator it(directory, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status;
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        QString entry = QStringLiteral("%1 %2 uid %3 mode %4 time %5.%6")
                            .arg(QDir(directory).relativeFilePath(path))
                            .arg(S_ISLNK(status.st_mode)   ? "link"
                                 : S_ISDIR(status.st_mode) ? "directory"
                                                           : "file")
                            .arg(status.st_uid)
                            .arg(status.st_mode & 07777, 0, 8)
                            .arg(status.st_mtim.tv_sec)
                            .arg(status.st_mtim.tv_nsec);
        if (S_ISLNK(status.st_mode))
            entry += QStringLiteral(" to ") + it.fileInfo().symLinkTarget();
        else if (S_ISREG(status.st_mode))
            entry += QStringLiteral(" content ") +
                     QString::fromLatin1(QCryptographicHash::hash(contentOf(path), QCryptographicHash::Sha256).toHex());
        entries << entry;
    }
    entries.sort();
    return entries;
}

//! Sets or clears the immutable flag of a directory; false where the system does not allow it.
bool setImmutable(const QString& path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// The root named as the program names it, "Kartovian" in a directory that everyone may write
// their own entries in (as /tmp), made a link there to \a target.
struct LinkedRoot
{
    explicit LinkedRoot(Cache& cache)
        : c(cache)
    {
        shared = QDir(c.rootDir.path()).filePath(QStringLiteral("shared"));
        link = QDir(shared).filePath(QStringLiteral("Kartovian"));
    }
    bool make(const QString& target, bool othersLink, mode_t sharedMode = 01777)
    {
        if (!QDir().mkpath(shared) || ::chmod(QFile::encodeName(shared).constData(), sharedMode) != 0 ||
            !QFile::link(target, link) || (othersLink && !giveAway(link)))
            return false;
        c.root = link;
        temporaryDirectory = QDir(link);
        return true;
    }
    //! Points the link elsewhere, as its owner may at any time.
    bool retarget(const QString& target, bool othersLink)
    {
        return QFile::remove(link) && QFile::link(target, link) && (!othersLink || giveAway(link));
    }

    Cache& c;
    QString shared;
    QString link;
};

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
    void rootThatIsALink_data();
    void rootThatIsALink();
    void refusedLevelDirectoryIsNotRead_data();
    void refusedLevelDirectoryIsNotRead();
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
    QTest::addColumn<bool>("throughOwnLink");
    QTest::addColumn<bool>("used");
    for (const bool link : {false, true}) {
        const char* const where = link ? ", holding our own link to the root" : "";
        QTest::addRow("everyone may write%s: not used", where) << 0777 << link << false;
        QTest::addRow("the group may write%s: not used", where) << 0775 << link << false;
        QTest::addRow("everyone may write their own entries only (as /tmp)%s: used", where) << 01777 << link << true;
        QTest::addRow("only the owner may write%s: used", where) << 0755 << link << true;
    }
}

// Another user who may rename what is in the root could swap the service's directory for another
// before it is opened: the cache is used only under a root that only its owner may change. The
// user's own link to the root is the user's choice only where nobody else may put another in its
// place.
void tst_WebTileCache::rootOthersMayChange()
{
    QFETCH(int, mode);
    QFETCH(bool, throughOwnLink);
    QFETCH(bool, used);
    Cache c;
    LinkedRoot root(c);
    const QString reached = throughOwnLink ? c.elsewhere.path() : c.root;
    if (throughOwnLink)
        QVERIFY(root.make(reached, false, mode_t(mode)));
    else
        QVERIFY(::chmod(QFile::encodeName(c.root).constData(), mode_t(mode)) == 0);
    MessageLog log;
    QVERIFY(c.ready());
    QVERIFY(!c.retrieve(c.tile(1, 1, 0)).isNull());
    QCOMPARE(QFileInfo::exists(QDir(reached).filePath(WebRequester::cacheDirectoryName(c.server.url()))), used);
    const QString reason = throughOwnLink
                               ? QStringLiteral("the directory %1 is a symbolic link in %2, which others may change")
                                     .arg(root.link, root.shared)
                               : QStringLiteral("others may change the directory %1").arg(c.root);
    QCOMPARE(
        log.warnings(),
        used ? QStringList()
             : QStringList{QStringLiteral("The web tile cache %1 is not used: %2.").arg(c.serviceDirectory(), reason)});
}

void tst_WebTileCache::rootThatIsALink_data()
{
    QTest::addColumn<bool>("othersLink");
    QTest::addColumn<QString>("retargetedTo");
    QTest::newRow("another user's link to a directory of ours") << true << QString();
    QTest::newRow("another user's link, pointed at their planted service directory")
        << true << QStringLiteral("directory");
    QTest::newRow("another user's link, pointed at their planted link to a service directory")
        << true << QStringLiteral("link");
    QTest::newRow("our own link") << false << QString();
    QTest::newRow("our own link, pointed at another user's planted service directory between two tiles")
        << false << QStringLiteral("directory");
    QTest::newRow("our own link, pointed at another user's planted link to a service directory between two tiles")
        << false << QStringLiteral("link");
}

// The root's name can be foreseen ("Kartovian" in a shared temporary directory): another user
// may make it a link to a directory of ours, which a check that follows it finds safe, and point
// the link at a directory of theirs afterwards. Another user's link is refused: the tiles come
// from the service, and nothing is read or written where it points, then or later. The user's
// own link is followed once, when the cache is first used: pointed elsewhere between two tiles
// written, it still leads the second one to where the first went.
void tst_WebTileCache::rootThatIsALink()
{
    QFETCH(bool, othersLink);
    QFETCH(QString, retargetedTo);
    Cache c;
    // Where the tiles go, found with a root of the test's own.
    QVERIFY(c.ready());
    const QString first = QDir(c.root).relativeFilePath(c.requester()->cacheFilePath(c.tile(1, 2, 1)));
    const QString written = QDir(c.root).relativeFilePath(c.requester()->cacheFilePath(c.tile(1, 0, 1)));
    const QString second = QDir(c.root).relativeFilePath(c.requester()->cacheFilePath(c.tile(1, 3, 1)));
    c.manager.reset();
    // Ours, filled by a run before: its first tile is one no service paints.
    const QString ours = c.elsewhere.path();
    QVERIFY(plantTile(QDir(ours).filePath(first)));
    // Theirs, with a planted service directory holding the second tile, or a planted link to
    // such a directory of ours.
    QTemporaryDir theirs;
    QTemporaryDir linkedFromTheirs;
    const QString service = QFileInfo(first).path().section(QLatin1Char('/'), 0, 0);
    if (!retargetedTo.isEmpty()) {
        if (retargetedTo == QLatin1String("directory")) {
            QVERIFY(plantTile(QDir(theirs.path()).filePath(second)));
        } else {
            QVERIFY(plantTile(QDir(linkedFromTheirs.path()).filePath(second.section(QLatin1Char('/'), 1))));
            QVERIFY(QFile::link(linkedFromTheirs.path(), QDir(theirs.path()).filePath(service)));
        }
        QDirIterator it(theirs.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        bool given = giveAway(theirs.path());
        while (given && it.hasNext())
            given = giveAway(it.next());
        if (!given)
            QSKIP("another user's files can be made here only by root (lchown)");
    }
    LinkedRoot root(c);
    if (!root.make(ours, othersLink))
        QSKIP("another user's link can be made here only by root (lchown)");
    const QStringList oursBefore = treeOf(ours);
    const QStringList theirsBefore = treeOf(theirs.path());
    const QStringList linkedBefore = treeOf(linkedFromTheirs.path());
    MessageLog log;
    QVERIFY(c.ready());
    const QImage one = c.retrieve(c.tile(1, 2, 1));
    const QImage between = c.retrieve(c.tile(1, 0, 1));
    if (!retargetedTo.isEmpty())
        QVERIFY(root.retarget(theirs.path(), othersLink));
    const QImage two = c.retrieve(c.tile(1, 3, 1));
    // Only the user's own link leads to the tile kept there.
    QCOMPARE(cornerOf(one), othersLink ? FaultTileServer::tileColour(1, 2, 1) : QColor(Qt::magenta));
    QCOMPARE(cornerOf(between), FaultTileServer::tileColour(1, 0, 1));
    QCOMPARE(cornerOf(two), FaultTileServer::tileColour(1, 3, 1));
    QCOMPARE(c.server.tileRequests(),
             othersLink ? QStringList({"1/2/1", "1/0/1", "1/3/1"}) : QStringList({"1/0/1", "1/3/1"}));
    QCOMPARE(treeOf(theirs.path()), theirsBefore);
    QCOMPARE(treeOf(linkedFromTheirs.path()), linkedBefore);
    if (othersLink) {
        QCOMPARE(treeOf(ours), oursBefore);
        QCOMPARE(log.warnings(),
                 QStringList{QStringLiteral("The web tile cache %1 is not used: the directory %2 is a symbolic link "
                                            "that belongs to another user.")
                                 .arg(c.serviceDirectory(), root.link)});
    } else {
        QCOMPARE(cornerOf(QImage(QDir(ours).filePath(written))), FaultTileServer::tileColour(1, 0, 1));
        QCOMPARE(cornerOf(QImage(QDir(ours).filePath(second))), FaultTileServer::tileColour(1, 3, 1));
        // The budget's trim, past it, empties where the tiles went, and only there.
        c.requester()->setCacheBudget(1, 0);
        QCOMPARE(cornerOf(c.retrieve(c.tile(1, 1, 1))), FaultTileServer::tileColour(1, 1, 1));
        QVERIFY(!QFileInfo::exists(QDir(ours).filePath(second)));
        QVERIFY(!QFileInfo::exists(QDir(ours).filePath(QFileInfo(second).path())));
        QCOMPARE(treeOf(theirs.path()), theirsBefore);
        QCOMPARE(treeOf(linkedFromTheirs.path()), linkedBefore);
        QCOMPARE(log.warnings(), QStringList());
    }
}

void tst_WebTileCache::refusedLevelDirectoryIsNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("rootThroughALink");
    QTest::addColumn<QString>("reason");
    for (const bool linked : {false, true}) {
        const char* const root = linked ? ", the root our own link" : "";
        QTest::addRow("a link to a directory of ours%s", root) << "link" << linked << "a symbolic link";
        QTest::addRow("another user's directory%s", root) << "other" << linked << "it belongs to another user";
        QTest::addRow("rights that cannot be narrowed%s", root)
            << "immutable" << linked << "its rights cannot be narrowed to its owner's: Operation not permitted";
    }
}

// A level directory that is refused holds nothing the cache reads: the tile in it, a picture no
// service paints, stays where it is and the tile comes from the service; so also under a root
// reached through the user's own link.
void tst_WebTileCache::refusedLevelDirectoryIsNotRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, rootThroughALink);
    QFETCH(QString, reason);
    Cache c;
    QTemporaryDir linkedRoot;
    LinkedRoot root(c);
    if (rootThroughALink)
        QVERIFY(root.make(linkedRoot.path(), false));
    QVERIFY(c.ready());
    const QString place = c.placeOf(2, 1, 1);
    const QString level = QFileInfo(place).path();
    c.manager.reset();
    QTemporaryDir pointedAt;
    QString planted = place;
    auto mutableAgain = qScopeGuard([&level] { setImmutable(level, false); });
    if (kind == QLatin1String("link")) {
        planted = QDir(pointedAt.path()).filePath(QFileInfo(place).fileName());
        QVERIFY(plantTile(planted));
        QVERIFY(QFile::link(pointedAt.path(), level));
    } else {
        QVERIFY(plantTile(place));
        QVERIFY(::chmod(QFile::encodeName(level).constData(), 0755) == 0);
        if (kind == QLatin1String("other") && !(giveAway(place) && giveAway(level)))
            QSKIP("another user's directory can be made here only by root (lchown)");
        if (kind == QLatin1String("immutable") && !setImmutable(level, true))
            QSKIP("a directory whose rights cannot be changed needs the immutable flag (root, and a file system "
                  "that has it)");
    }
    const QStringList before = treeOf(QFileInfo(planted).path());
    MessageLog log;
    QVERIFY(c.ready());
    const QImage image = c.retrieve(c.tile(2, 1, 1));
    QCOMPARE(cornerOf(image), FaultTileServer::tileColour(2, 1, 1));
    QCOMPARE(c.server.tileRequests(), QStringList{"2/1/1"});
    QCOMPARE(treeOf(QFileInfo(planted).path()), before);
    QCOMPARE(cornerOf(QImage(planted)), QColor(Qt::magenta));
    QCOMPARE(log.warnings(),
             QStringList{QStringLiteral("The web tile cache directory %1 is not used: %2.").arg(level, reason)});
}

QTEST_MAIN(tst_WebTileCache)
#include "tst_WebTileCache.moc"
