#include "Graphics/Tiles/TileManager.h"

#include "Graphics/Tiles/AbstractTile.h"
#include "Graphics/Tiles/LocalTile.h"
#include "Graphics/Tiles/RegularTileMatrixSet.h"
#include "Graphics/Tiles/TileImageReader.h"
#include "Graphics/Tiles/TileItem.h"
#include "Graphics/Tiles/WMSRequester.h"
#include "Graphics/Tiles/WMTSRequester.h"
#include "Graphics/Tiles/WebTile.h"

#include <OWS/Requester.h>

#include <MyException.h>
#include <SystemTools.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Orbiscan {
namespace Graphics {

const double TileManager::maximumMemoryCost = 250.0;
const double TileManager::evictionTargetCost = 200.0;
const uint TileManager::localLevelCount = 20;
const uint TileManager::defaultTileSize = 2048;
const int TileManager::requesterStopMs = 5000;
const qint64 TileManager::maximumTilesPerPaint = 4096;

namespace {

const int tileManagerMetaType = qRegisterMetaType<TileManager*>("TileManager*");

// The managers whose requester runs on a thread of its own (GUI thread only).
QSet<TileManager*>& threadedWebManagers()
{
    static QSet<TileManager*> managers;
    return managers;
}

int searchTileSize(const QString& directory, const QStringList& nameFilters, QSet<QString>& visited)
{
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    // A link back up the tree would otherwise be searched for ever.
    if (canonical.isEmpty() || visited.contains(canonical))
        return -1;
    visited.insert(canonical);
    const QDir dir(canonical);
    const QStringList files = dir.entryList(nameFilters, QDir::Files | QDir::Readable, QDir::NoSort);
    for (const QString& name : files) {
        // The listing names links to pipes and devices too, which a reader would wait on.
        QFile file;
        if (!openRegularFile(file, dir.absoluteFilePath(name), true, nullptr))
            continue;
        QImageReader reader(&file);
        // A header that gives no size, or an icon's, which gives its entry's, is passed over
        // undecoded; a width past any usable tile size needs no decoding to be refused.
        if (!TileImageReader::refusal(reader, std::numeric_limits<int>::max()).isEmpty())
            continue;
        const QSize size = reader.size();
        if (size.width() > int(TileMatrixSet::maximumTileSize))
            return size.width();
        const QImage image = reader.read();
        if (image.width() > 0)
            return image.width();
    }
    const QStringList subdirectories = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& subdirectory : subdirectories) {
        const int size = searchTileSize(dir.absoluteFilePath(subdirectory), nameFilters, visited);
        if (size > 0)
            return size;
    }
    return -1;
}

// Ends the process at once: the static destructors are not run, as a requester's thread still at
// work could reach the values they destroy.
[[noreturn]] void endProcess(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

TileManager::TileManager(QGraphicsItem* mapItem, double sceneWidth, const QString& source, bool threaded)
    : TileManager(mapItem, sceneWidth, source, threaded, true)
{
}

TileManager::TileManager(QGraphicsItem* mapItem, double sceneWidth, const QString& source, bool threaded, bool active)
    : mapItem_(mapItem)
    , sceneWidth_(sceneWidth)
{
    Q_UNUSED(tileManagerMetaType)
    if (checkURLValidity(source)) {
        // The web requester installs its tile matrix set once it has read the service.
        tileMode_ = WEB;
        setUpWebRequester(source, threaded, active);
        return;
    }
    QString path = source;
    if (QFileInfo(path).isRelative())
        path = QStringLiteral("%1/../%2").arg(QCoreApplication::applicationDirPath(), source);
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) {
        tileDirectory_ = info.canonicalFilePath();
        tileMode_ = LOCAL;
        const int size = findTileSize(tileDirectory_);
        const uint tileSize = size < 1 ? defaultTileSize : uint(size);
        if (!TileMatrixSet::isTileSizeUsable(tileSize)) {
            // Tiny tiles make a paint of millions of them, huge ones a tile of gigabytes.
            tileMode_ = INVALID;
            qWarning().noquote()
                << QStringLiteral("The tile pyramid %1 is not shown: its tiles are %2 px wide, outside %3 to %4 px.")
                       .arg(tileDirectory_)
                       .arg(tileSize)
                       .arg(TileMatrixSet::minimumTileSize)
                       .arg(TileMatrixSet::maximumTileSize);
            tileDirectory_.clear();
            return;
        }
        installTileMatrixSet(new RegularTileMatrixSet(tileSize, localLevelCount, this));
    } else {
        tileMode_ = INVALID;
        qWarning().noquote() << QCoreApplication::translate("QObject", "Invalid texture tile URL : %1").arg(source);
    }
}

TileManager::~TileManager()
{
    deleteWebRequester();
    for (auto& table : tileTables_)
        qDeleteAll(table);
    tileTables_.clear();
}

void TileManager::setUpWebRequester(const QString& url, bool threaded, bool active)
{
    deleteWebRequester();
    const int type = OWS::Requester::getServiceType(url);
    if (type == OWS::Requester::WMS)
        webRequester_ = new WMSRequester(this, url);
    else if (type == OWS::Requester::WMTS)
        webRequester_ = new WMTSRequester(this, url);
    else
        throw MyException(QCoreApplication::translate(
            "QObject", "The web service type could not be determined. The service nature (WMS or WMTS) must be "
                       "specified in the URL through the 'SERVICE' query parameter."));
    webRequester_->setActive(active);
    if (threaded) {
        requesterThread_ = new QThread();
        webRequester_->moveToThread(requesterThread_);
        requesterThread_->start(QThread::InheritPriority);
        static const bool stopAtExit = [] {
            qAddPostRoutine(&TileManager::endWebRequestersWithTheApplication);
            return true;
        }();
        Q_UNUSED(stopAtExit)
        threadedWebManagers().insert(this);
    }
    connect(webRequester_, SIGNAL(sigRequesterInitialized()), this, SLOT(slotWebRequesterInitialized()));
    connect(webRequester_, SIGNAL(sigImageCompleted(Orbiscan::Graphics::WebTile*, QImage)), this,
            SLOT(slotSetWebLoadedImage(Orbiscan::Graphics::WebTile*, QImage)));
    connect(webRequester_, SIGNAL(sigImageLoadingFailed(Orbiscan::Graphics::WebTile*)), this,
            SLOT(slotWebLoadingFailed(Orbiscan::Graphics::WebTile*)));
    connect(webRequester_, SIGNAL(sigImageUnavailable(Orbiscan::Graphics::WebTile*)), this,
            SLOT(slotWebTileUnavailable(Orbiscan::Graphics::WebTile*)));
    QMetaObject::invokeMethod(webRequester_, "slotInitialize");
}

void TileManager::deleteWebRequester()
{
    stopWebRequester(-1);
}

bool TileManager::stopWebRequester(int waitMs)
{
    if (!webRequester_)
        return true;
    if (requesterThread_) {
        // The requester stops its downloads on its own thread, comes back to this one and ends
        // its thread, so that it can be deleted here once that thread has ended. Asked in turn,
        // not waited for in the call: a thread held up elsewhere is not waited for beyond waitMs.
        if (requesterThread_->isRunning()) {
            askWebRequesterToStop();
            if (!requesterThread_->wait(waitMs < 0 ? ULONG_MAX : ulong(waitMs)))
                return false;
        }
        threadedWebManagers().remove(this);
        delete requesterThread_;
        requesterThread_ = nullptr;
        requesterAskedToStop_ = false;
    } else {
        webRequester_->slotShutDown();
    }
    if (tileMatrixSet_ && tileMatrixSet_->parent() == webRequester_)
        tileMatrixSet_ = nullptr;
    delete webRequester_;
    webRequester_ = nullptr;
    return true;
}

void TileManager::askWebRequesterToStop()
{
    if (!webRequester_ || !requesterThread_ || !requesterThread_->isRunning() || requesterAskedToStop_)
        return;
    requesterAskedToStop_ = true;
    QMetaObject::invokeMethod(webRequester_, "slotShutDown", Qt::QueuedConnection);
}

bool TileManager::stopAllWebRequesters(int waitMs)
{
    // One deadline for all: several held threads do not add up their waits.
    const QDeadlineTimer deadline(waitMs < 0 ? qint64(-1) : qint64(waitMs));
    bool stopped = true;
    const QSet<TileManager*> managers = threadedWebManagers();
    // All are asked first, so that they stop side by side and one held does not leave the
    // others unasked until the deadline has passed.
    for (TileManager* manager : managers)
        manager->askWebRequesterToStop();
    for (TileManager* manager : managers)
        stopped =
            manager->stopWebRequester(int(std::max<qint64>(deadline.remainingTime(), waitMs < 0 ? -1 : 0))) && stopped;
    return stopped;
}

bool TileManager::stopAllWebRequestersForTheEnd()
{
    if (stopAllWebRequesters(requesterStopMs))
        return true;
    // A web service's answer holds a requester's thread inside the network library (a head of a
    // hundred thousand fields takes it minutes).
    qWarning().noquote() << QStringLiteral(
                                "A web map service's requester did not stop within %1 s; the program ends without it.")
                                .arg(requesterStopMs / 1000);
    return false;
}

void TileManager::endWebRequesters(int exitCode)
{
    if (!stopAllWebRequestersForTheEnd())
        endProcess(exitCode);
}

void TileManager::endWebRequestersWithTheApplication()
{
    // The exit code is the program's, known only once it calls exit (returning from main): the
    // process ends there, before the first static destructor. Until then the rest of the
    // application object goes, while the held thread works on its reply's objects.
    if (!stopAllWebRequestersForTheEnd() && ::on_exit([](int status, void*) { endProcess(status); }, nullptr) != 0)
        endProcess(EXIT_FAILURE);
}

int TileManager::findTileSize(const QString& directory)
{
    QSet<QString> visited;
    const int png = searchTileSize(directory, QStringList(QStringLiteral("*.png")), visited);
    if (png > 0)
        return png;
    // A pyramid of another format must not fall back to 2048-pixel tiles (scaled up 8x).
    QStringList others;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        if (format != "png")
            others << QStringLiteral("*.%1").arg(QString::fromLatin1(format));
    }
    visited.clear();
    return searchTileSize(directory, others, visited);
}

uint TileManager::getTileSize(uint level) const
{
    if (tileMode_ == INVALID || !tileMatrixSet_)
        throw MyException(QStringLiteral("Can't use \"%1\" with INVALID tile mode")
                              .arg(QStringLiteral("uint Orbiscan::Graphics::TileManager::getTileSize(uint)")));
    return tileMatrixSet_->getTileSize(level);
}

QString TileManager::getTileLevelName(uint level) const
{
    if (tileMode_ == INVALID || !tileMatrixSet_)
        throw MyException(QStringLiteral("Can't use \"%1\" with INVALID tile mode")
                              .arg(QStringLiteral("QString Orbiscan::Graphics::TileManager::getTileLevelName(uint)")));
    return tileMatrixSet_->getLevelName(level);
}

bool TileManager::isReady() const
{
    return tileMode_ != INVALID && tileMatrixSet_ != nullptr;
}

QPointF TileManager::getTileOrigin(const QPair<uint, uint>& tile, uint level) const
{
    if (!isReady())
        return QPointF(0.0, 0.0);
    return tileMatrixSet_->getTileOrigin(tile, level, xOffset_);
}

void TileManager::setActive(bool active)
{
    if (webRequester_)
        QMetaObject::invokeMethod(webRequester_, "slotSetActive", Q_ARG(bool, active));
}

void TileManager::setXOffset(double xOffset)
{
    xOffset_ = xOffset;
    emit sigTilesNeedUpdate(this);
}

AbstractTile* TileManager::findTile(uint level, uint column, uint row) const
{
    if (level >= uint(tileTables_.size()))
        return nullptr;
    return tileTables_.at(int(level)).value(qMakePair(column, row), nullptr);
}

void TileManager::installTileMatrixSet(TileMatrixSet* set)
{
    tileMatrixSet_ = set;
    levelCount_ = 0;
    tileTables_.clear();
    connect(set, SIGNAL(sigInitialized()), this, SLOT(slotTileMatrixSetInitialized()));
    emit sigInitializationDone();
}

void TileManager::slotWebRequesterInitialized()
{
    if (webRequester_ && webRequester_->getTileMatrixSet())
        installTileMatrixSet(webRequester_->getTileMatrixSet());
    if (mapItem_)
        mapItem_->update();
}

void TileManager::slotWebTileUnavailable(WebTile* loadingTile)
{
    if (loadingTile)
        loadingTile->setState(AbstractTile::UNAVAILABLE);
}

void TileManager::slotTileMatrixSetInitialized()
{
    levelCount_ = quint16(tileMatrixSet_->getLevelCount());
    tileTables_.clear();
    for (uint i = 0; i < levelCount_; ++i)
        tileTables_.append(QHash<QPair<uint, uint>, AbstractTile*>());
}

AbstractTile* TileManager::getOrCreateTile(uint level, uint column, uint row)
{
    if (level >= uint(tileTables_.size()))
        return nullptr;
    auto& table = tileTables_[int(level)];
    const QPair<uint, uint> key(column, row);
    auto found = table.constFind(key);
    if (found != table.constEnd())
        return found.value();
    AbstractTile* tile = nullptr;
    if (tileMode_ == LOCAL)
        tile = new LocalTile(tileDirectory_, level, column, row, getTileSize(level));
    else if (tileMode_ == WEB) {
        tile = new WebTile(getTileLevelName(level), level, column, row, getTileSize(level));
        connect(tile, SIGNAL(sigRequestWebLoading(Orbiscan::Graphics::WebTile*, uint)), webRequester_,
                SLOT(slotRetrieveTile(Orbiscan::Graphics::WebTile*, uint)));
    } else
        throw MyException(QStringLiteral("Can't create tile"));
    tile->setSceneSpan(tileMatrixSet_->getTileSpan(level));
    // Each with its tile: a paint asks for many parents, and the sender would be looked for
    // among all the connections of all the tiles made so far.
    connect(tile, &AbstractTile::sigGraphicsItemCreated, this, [this, tile] { addLoadedTileItemToScene(tile); });
    connect(tile, &AbstractTile::sigGraphicsItemIsVisible, this, [this, tile] { tileAboutToBeDisplayed(tile); });
    connect(tile, &AbstractTile::sigParentDisplayRequested, this,
            [this, tile](bool displayOnly) { displayParentTile(tile, displayOnly); });
    connect(this, SIGNAL(sigTilesNeedUpdate(Orbiscan::Graphics::TileManager*)), tile,
            SLOT(slotUpdateItemPosition(Orbiscan::Graphics::TileManager*)));
    table.insert(key, tile);
    return tile;
}

void TileManager::displayTile(uint level, uint column, uint row, bool displayOnly)
{
    AbstractTile* tile = getOrCreateTile(level, column, row);
    if (!tile)
        return;
    if (tileMode_ == WEB)
        static_cast<WebTile*>(tile)->setWantedGeneration(displayGeneration_.load(std::memory_order_relaxed));
    tile->display(displayOnly, false);
    touch(tile);
}

void TileManager::unlink(AbstractTile* tile)
{
    if (tile->getNext() && tile->getPrevious()) {
        tile->getNext()->setPrevious(tile->getPrevious());
        tile->getPrevious()->setNext(tile->getNext());
    }
}

void TileManager::touch(AbstractTile* tile)
{
    if (tile == mostRecentTile_)
        return;
    if (!mostRecentTile_) {
        tile->setNext(tile);
        tile->setPrevious(tile);
        mostRecentTile_ = tile;
        return;
    }
    unlink(tile);
    AbstractTile* head = mostRecentTile_;
    tile->setNext(head->getNext());
    tile->setPrevious(head);
    head->getNext()->setPrevious(tile);
    head->setNext(tile);
    mostRecentTile_ = tile;
}

TileManager::TilePlan TileManager::planTiles(const QPointF& topLeft, const QPointF& bottomRight, uint level) const
{
    TilePlan plan;
    const double w = sceneWidth_;
    // Into [0, w): a view left of the shifted origin would otherwise give a negative column,
    // which the ranges clamp to 0, and the wrapped column at the right end would never show.
    auto wrap = [w](double x) {
        const double r = std::fmod(x, w);
        return r < 0.0 ? r + w : r;
    };
    const QPointF a = tileMatrixSet_->getTilePosition(QPointF(wrap(topLeft.x() - xOffset_), topLeft.y()), level);
    const QPointF b =
        tileMatrixSet_->getTilePosition(QPointF(wrap(bottomRight.x() - xOffset_), bottomRight.y()), level);
    const double nx = std::ceil((bottomRight.x() - topLeft.x()) / tileMatrixSet_->getTileSpan(level));
    const QPair<uint, uint> size = tileMatrixSet_->getMatrixSize(level);
    // Everything in floating point until it is known to be a column or a row of the matrix:
    // a service's corner or scale may put the view a billion tiles from the matrix. Columns
    // past the int range are never shown.
    const double largest = double(std::numeric_limits<int>::max() - 1);
    const double columns = std::min(double(size.first), largest);
    const double rows = std::min(double(size.second), largest);
    const double ax = std::floor(a.x());
    const double bx = std::floor(b.x());
    if (!std::isfinite(ax) || !std::isfinite(bx) || !std::isfinite(a.y()) || !std::isfinite(b.y()) ||
        !std::isfinite(nx))
        return plan;
    plan.ranges = columnRanges(ax, bx, nx, columns - 1.0);
    plan.firstRow = int(std::max(0.0, std::min(std::floor(a.y()), rows - 1.0)));
    plan.lastRow = int(std::max(0.0, std::min(std::floor(b.y()), rows - 1.0)));
    const qint64 rowCount = plan.lastRow >= plan.firstRow ? qint64(plan.lastRow) - plan.firstRow + 1 : 0;
    plan.count = 0;
    for (const auto& range : qAsConst(plan.ranges))
        plan.count += (qint64(range.second) - range.first + 1) * rowCount;
    return plan;
}

void TileManager::displayTiles(const QPointF& topLeft, const QPointF& bottomRight, uint level, bool displayOnly)
{
    for (TileItem* item : qAsConst(displayedItems_))
        item->setVisible(false);
    displayedItems_.clear();
    if (!isReady() || level >= uint(tileTables_.size()))
        return;
    displayGeneration_.fetch_add(1, std::memory_order_relaxed);

    // A view never asks for more tiles than maximumTilesPerPaint: where the level asked for
    // needs more (tiny tiles in a huge window, a matrix finer than its scale says), a coarser
    // level stands in.
    TilePlan plan = planTiles(topLeft, bottomRight, level);
    while (plan.count > maximumTilesPerPaint && level > 0)
        plan = planTiles(topLeft, bottomRight, --level);
    if (plan.count > maximumTilesPerPaint) {
        if (!tooManyTilesLogged_) {
            tooManyTilesLogged_ = true;
            qWarning().noquote() << QStringLiteral("The tiled map %1 shows no tiles: at its coarsest level the view "
                                                   "needs %2 tiles, more than %3.")
                                        .arg(sourceName())
                                        .arg(plan.count)
                                        .arg(maximumTilesPerPaint);
        }
        return;
    }
    for (const auto& range : qAsConst(plan.ranges)) {
        for (int x = range.first; x <= range.second; ++x) {
            for (int y = plan.firstRow; y <= plan.lastRow; ++y)
                displayTile(level, uint(x), uint(y), displayOnly);
        }
    }
    if (memoryCost_ >= memoryCeiling_)
        evict();
}

QList<QPair<int, int>> TileManager::columnRanges(double ax, double bx, double nx, double lastColumn)
{
    const double e = std::min(ax + nx - 1.0, lastColumn);
    const double s = std::max(bx - nx - 1.0, 0.0);
    QList<QPair<double, double>> ranges;
    if ((ax <= s && bx <= e) || (ax >= s && bx >= e))
        ranges << qMakePair(std::min(ax, s), std::max(bx, e));
    else if (ax > s && bx < e)
        ranges << qMakePair(s, ax) << qMakePair(ax + 1.0, e);
    else
        ranges << qMakePair(e + 1.0, bx) << qMakePair(ax, e);
    // Within 0 to lastColumn, and only then integers.
    QList<QPair<int, int>> columns;
    for (const auto& range : qAsConst(ranges)) {
        const double x0 = std::max(0.0, std::min(range.first, lastColumn));
        const double x1 = std::max(x0, std::min(range.second, lastColumn));
        columns << qMakePair(int(x0), int(x1));
    }
    return columns;
}

QString TileManager::sourceName() const
{
    if (tileMode_ == WEB && webRequester_)
        return webRequester_->serviceName();
    return tileDirectory_;
}

void TileManager::setMemoryLimits(double ceiling, double target)
{
    memoryCeiling_ = ceiling;
    evictionTarget_ = target;
}

void TileManager::setItemsPainted(bool painted)
{
    // Called at every change of the map's parameters; the tiles are walked only when it changes.
    if (painted == itemsPainted_)
        return;
    itemsPainted_ = painted;
    for (const auto& table : qAsConst(tileTables_)) {
        for (AbstractTile* tile : table) {
            if (tile->getItem())
                tile->getItem()->setFlag(QGraphicsItem::ItemHasNoContents, !painted);
        }
    }
}

void TileManager::evict()
{
    if (!mostRecentTile_)
        return;
    AbstractTile* tile = mostRecentTile_->getNext();
    while (memoryCost_ > evictionTarget_ && tile && tile != mostRecentTile_) {
        AbstractTile* next = tile->getNext();
        if (tile->getLevel() != 0 && !displayedItems_.contains(tile->getItem())) {
            const float freed = tile->unload();
            if (countedTiles_.remove(tile))
                memoryCost_ -= double(freed);
            unlink(tile);
            tile->setNext(nullptr);
            tile->setPrevious(nullptr);
        }
        tile = next;
    }
}

AbstractTile* TileManager::senderTile(const char* slotName) const
{
    auto* tile = qobject_cast<AbstractTile*>(sender());
    if (!tile)
        throw MyException(
            QCoreApplication::translate("QObject", "Invalid AbstractTile in %1").arg(QString::fromLatin1(slotName)));
    return tile;
}

void TileManager::slotAddLoadedTileItemToScene()
{
    addLoadedTileItemToScene(senderTile("slotAddLoadedTileItemToScene"));
}

void TileManager::addLoadedTileItemToScene(AbstractTile* tile)
{
    tile->slotUpdateItemPosition(this);
    if (tile->getItem()) {
        tile->getItem()->setFlag(QGraphicsItem::ItemHasNoContents, !itemsPainted_);
        tile->getItem()->setParentItem(mapItem_);
    }
    if (!countedTiles_.contains(tile)) {
        countedTiles_.insert(tile);
        memoryCost_ += double(tile->getMemoryCost());
    }
}

void TileManager::slotTileAboutToBeDisplayed()
{
    tileAboutToBeDisplayed(senderTile("slotTileAboutToBeDisplayed"));
}

void TileManager::tileAboutToBeDisplayed(AbstractTile* tile)
{
    if (tile->getItem())
        displayedItems_.insert(tile->getItem());
}

void TileManager::slotDisplayParentTile(bool displayOnly)
{
    displayParentTile(senderTile("slotDisplayParentTile"), displayOnly);
}

void TileManager::displayParentTile(AbstractTile* tile, bool displayOnly)
{
    if (tile->getLevel() == 0)
        return;
    displayTile(tile->getLevel() - 1, uint(std::floor(tile->getColumn() * 0.5)), uint(std::floor(tile->getRow() * 0.5)),
                displayOnly);
}

void TileManager::slotSetWebLoadedImage(WebTile* loadingTile, QImage image)
{
    if (loadingTile)
        loadingTile->slotSetLoadedImage(image);
}

void TileManager::slotWebLoadingFailed(WebTile* loadingTile)
{
    // A tile loaded meanwhile (a second request answered) keeps its picture.
    if (!loadingTile ||
        (loadingTile->getState() != AbstractTile::LOADING && loadingTile->getState() != AbstractTile::UNAVAILABLE))
        return;
    loadingTile->setState(AbstractTile::NEW);
    // Asked for again at the next display: make sure there is one.
    if (mapItem_)
        mapItem_->update();
}

} // namespace Graphics
} // namespace Orbiscan
