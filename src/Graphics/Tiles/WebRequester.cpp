#include "Graphics/Tiles/WebRequester.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/SharedTileDownloads.h"
#include "Graphics/Tiles/TileImageReader.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TileMatrixSet.h"
#include "Graphics/Tiles/WebTile.h"

#include <OWS/Requester.h>
#include <SystemTools.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace Orbiscan {
namespace Graphics {

const int WebRequester::maximumDownloads = 6;
const qint64 WebRequester::maximumBodyBytes = 16 * 1024 * 1024;
// The largest tile a pyramid may have is the largest picture a service may send.
const int WebRequester::maximumImageSide = int(TileMatrixSet::maximumTileSize);
const int WebRequester::transferTimeoutMs = 20000;
const QList<int> WebRequester::retryDelaysMs = {500, 1000, 2000, 4000, 8000};
const int WebRequester::longestCapabilitiesDelayMs = 60000;
const qint64 WebRequester::cacheBudgetBytes = qint64(512) * 1024 * 1024;
const qint64 WebRequester::cacheTrimBytes = qint64(400) * 1024 * 1024;
const QString WebRequester::capabilitiesFileName = QStringLiteral("capabilities.xml");

namespace {

const char* const tooLargeProperty = "orbiscanBodyTooLarge";
const char* const timedOutProperty = "orbiscanTimedOut";
const char* const serialProperty = "orbiscanSerial";
const char* const activityProperty = "orbiscanActivity";

// Qt's error strings repeat the whole URL, keys and passwords included: name the error instead.
QString errorText(const QNetworkReply* reply)
{
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString text = name ? QString::fromLatin1(name) : QStringLiteral("error %1").arg(int(reply->error()));
    if (status != 0)
        text += QStringLiteral(" (HTTP status %1)").arg(status);
    return text;
}

QString sanitizedHost(const QString& host)
{
    QString result = host;
    for (QChar& c : result) {
        const ushort u = c.unicode();
        const bool kept =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-';
        if (!kept)
            c = QLatin1Char('_');
    }
    // ".." alone would name the parent directory.
    if (!result.isEmpty() && result.count(QLatin1Char('.')) == result.size())
        result.fill(QLatin1Char('_'));
    return result;
}

// The messages of an OGC exception report (WMS ServiceExceptionReport, OWS ExceptionReport);
// empty for any other body.
QString exceptionReportText(const QByteArray& body)
{
    const QByteArray start = body.left(512).trimmed();
    if (!start.startsWith('<'))
        return QString();
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement())
        return QString();
    const auto root = reader.name();
    if (root != QLatin1String("ServiceExceptionReport") && root != QLatin1String("ExceptionReport"))
        return QString();
    QStringList messages;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        if (name == QLatin1String("ServiceException") || name == QLatin1String("ExceptionText")) {
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            if (!text.isEmpty())
                messages << text;
        }
    }
    if (messages.isEmpty())
        return QStringLiteral("an exception report without a message");
    // A service may repeat a whole page into the message: a log line stays a line.
    return messages.join(QStringLiteral("; ")).left(300);
}

std::atomic<double> defaultRetryDelayScale{1.0};

quint64 serialOf(const QNetworkReply* reply)
{
    return reply->property(serialProperty).toULongLong();
}

bool isTileFile(const QFileInfo& file, const QDir& serviceDirectory)
{
    // capabilities.xml lies in the service directory itself; tiles lie in level directories.
    return file.absolutePath() != serviceDirectory.absolutePath();
}

} // namespace

WebRequester::WebRequester(TileManager* manager, const QString& url)
    : QObject(nullptr)
    , tileManager_(manager)
    , capabilitiesNetwork_(new QNetworkAccessManager(this))
    , tileNetwork_(new QNetworkAccessManager(this))
    , url_(url)
    , mapProjection_(Geometry::currentProjection ? Geometry::currentProjection->getName() : QString())
    , transferTimeoutMs_(transferTimeoutMs)
    , retryDelayScale_(defaultRetryDelayScale.load())
    , budgetBytes_(cacheBudgetBytes)
    , trimBytes_(cacheTrimBytes)
{
    const QDir root = temporaryDirectory;
    cacheDirectory_ = QDir(root.filePath(cacheDirectoryName(url_)));
    connect(tileNetwork_, SIGNAL(finished(QNetworkReply*)), this, SLOT(slotProcessTile(QNetworkReply*)));
    connect(capabilitiesNetwork_, SIGNAL(finished(QNetworkReply*)), this,
            SLOT(slotCapabilitiesDownloadFinished(QNetworkReply*)));
}

WebRequester::~WebRequester()
{
    SharedTileDownloads::forget(this);
}

QStringList WebRequester::referenceSystemsFor(const QString& projectionName)
{
    if (projectionName == QLatin1String("Equirectangular"))
        return {QStringLiteral("CRS:84"), QStringLiteral("EPSG:4326")};
    if (projectionName == QLatin1String("Mercator"))
        return {QStringLiteral("EPSG:3857"), QStringLiteral("EPSG:900913"), QStringLiteral("EPSG:3785"),
                QStringLiteral("EPSG:102100")};
    return {};
}

int WebRequester::capabilitiesRetryDelay(int attempt)
{
    if (attempt < retryDelaysMs.size())
        return retryDelaysMs.at(std::max(0, attempt));
    qint64 delay = retryDelaysMs.last();
    for (int i = retryDelaysMs.size(); i <= attempt && delay < longestCapabilitiesDelayMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, longestCapabilitiesDelayMs));
}

QString WebRequester::cacheDirectoryName(const QString& url)
{
    // Upper case first: the item names then match in any case, and values that differ only in
    // case share a directory. The root comes from the URL as given.
    const QString upper = url.toUpper();
    const QString host = sanitizedHost(QUrl(upper).host(QUrl::FullyEncoded));
    QByteArray key = OWS::Requester::getUrlRoot(url).toLocal8Bit();
    for (const char* name : {"LAYERS", "STYLES", "CRS", "FORMAT"})
        key += OWS::Requester::queryItemValue(upper, QString::fromLatin1(name)).toLocal8Bit();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("cache.") + host + QLatin1Char('_') + QString::fromLatin1(digest);
}

QString WebRequester::levelDirectoryName(uint level, const QString& key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("level%1_%2").arg(level).arg(QString::fromLatin1(digest.left(16)));
}

QString WebRequester::serviceName() const
{
    return OWS::Requester::displayUrl(url_);
}

void WebRequester::setRetryDelayScale(double scale)
{
    defaultRetryDelayScale.store(scale);
}

void WebRequester::setCacheBudget(qint64 budgetBytes, qint64 trimBytes)
{
    budgetBytes_ = budgetBytes;
    trimBytes_ = std::min(trimBytes, budgetBytes);
}

bool WebRequester::isCacheReady() const
{
    if (cacheState_ == CacheState::Unchecked) {
        // The root is the user's choice; the service's directory and everything in it are the
        // requester's own, made for its user alone, and nothing in them is followed.
        const QString root = QFileInfo(cacheDirectory_.absolutePath()).absolutePath();
        QString reason;
        bool refused = false;
        // A root made here is made for the user alone too.
        if (!QFileInfo::exists(root) &&
            !(QDir().mkpath(QFileInfo(root).absolutePath()) && makePrivateDirectory(root, nullptr)))
            cacheState_ = CacheState::Unwritable;
        else if (!QFileInfo(root).isDir())
            cacheState_ = CacheState::Unwritable;
        else if (!isSafeRoot(root, &reason))
            cacheState_ = CacheState::Refused;
        else if (makePrivateDirectory(cacheDirectory_.absolutePath(), &reason, &refused))
            cacheState_ = CacheState::Ready;
        else
            cacheState_ = refused ? CacheState::Refused : CacheState::Unwritable;
        if (cacheState_ == CacheState::Refused)
            qWarning().noquote()
                << QStringLiteral("The web tile cache %1 is not used: %2.").arg(cacheDirectory_.absolutePath(), reason);
    }
    return cacheState_ == CacheState::Ready;
}

bool WebRequester::isSafeRoot(const QString& root, QString* reason)
{
    // Another user who may rename what is in the root could put a link where the service's
    // directory was checked: the root is the process's user's, or the system's, and only its
    // owner may change it (or, as /tmp, only the owner of each entry).
    struct stat status;
    if (::stat(QFile::encodeName(root).constData(), &status) != 0)
        return true; // what cannot be asked fails on its own later
    if (status.st_uid != ::geteuid() && status.st_uid != 0) {
        *reason = QStringLiteral("the directory %1 belongs to another user").arg(root);
        return false;
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0) {
        *reason = QStringLiteral("others may change the directory %1").arg(root);
        return false;
    }
    return true;
}

bool WebRequester::isCacheFileUsable(const QString& path) const
{
    return isCacheReady() && !refusedDirectories_.contains(QFileInfo(path).path());
}

void WebRequester::refuseCacheFile(const QString& path, const QString& reason, bool write) const
{
    // Once per requester: a cache full of planted links says so once, not at every tile.
    if (cacheFileRefusalLogged_)
        return;
    cacheFileRefusalLogged_ = true;
    qWarning().noquote() << QStringLiteral("The web tile cache file %1 is not %2: %3.")
                                .arg(path, write ? QStringLiteral("written") : QStringLiteral("read"), reason);
}

QString WebRequester::levelDirectory(const WebTile* tile) const
{
    // Made once per level: a tile's path is asked for several times on its way.
    const QPair<uint, QString> level(tile->getLevel(), tile->getLevelName());
    const auto found = levelDirectories_.constFind(level);
    if (found != levelDirectories_.constEnd())
        return found.value();
    const QString name = levelDirectoryName(tile->getLevel(), levelCacheKey(tile));
    const QString path = QDir(cacheDirectory_.filePath(name)).absolutePath();
    if (isCacheReady())
        makeLevelDirectory(path);
    levelDirectories_.insert(level, path);
    return path;
}

bool WebRequester::makeLevelDirectory(const QString& path) const
{
    QString reason;
    bool refused = false;
    if (makePrivateDirectory(path, &reason, &refused)) {
        refusedDirectories_.remove(path);
        return true;
    }
    if (refused) {
        refusedDirectories_.insert(path);
        qWarning().noquote() << QStringLiteral("The web tile cache directory %1 is not used: %2.").arg(path, reason);
    }
    return false;
}

QString WebRequester::cacheFilePath(const WebTile* tile) const
{
    return QStringLiteral("%1/tx_%3_%4.%5")
        .arg(levelDirectory(tile))
        .arg(tile->getColumn())
        .arg(tile->getRow())
        .arg(getImageFormat());
}

void WebRequester::warnOnce(const QString& key, const QString& text)
{
    if (warned_.contains(key))
        return;
    warned_.insert(key);
    qWarning().noquote() << text;
}

void WebRequester::slotInitialize()
{
    requestCapabilities();
}

void WebRequester::slotSetActive(bool active)
{
    active_ = active;
    if (active && capabilitiesPending_)
        requestCapabilities();
}

QNetworkReply* WebRequester::get(QNetworkAccessManager* network, const QString& url)
{
    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    // A tile service may move its tiles on its own host; a redirect elsewhere could lead anywhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Uncompressed answers only: Qt inflates a compressed body whole before the size guard below
    // sees a byte, and a megabyte of gzip can be a gigabyte of zeros. Tiles are compressed
    // pictures already; a body compressed anyway stays as it came, and is no picture.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = network->get(request);
    const quint64 serial = ++nextSerial_;
    reply->setProperty(serialProperty, serial);
    liveReplies_.insert(serial, reply);
    auto active = [reply] {
        reply->setProperty(activityProperty, reply->property(activityProperty).toULongLong() + 1);
    };
    auto guard = [reply, active](qint64 received) {
        active();
        if (received > maximumBodyBytes && !reply->property(tooLargeProperty).toBool()) {
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply,
            [reply, guard] { guard(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    connect(reply, &QNetworkReply::downloadProgress, reply, [guard](qint64 received, qint64) { guard(received); });
    // Every piece of data that arrives counts: the framework spaces its progress signals out by
    // its own clock, which leaves pieces that follow one another closely uncounted.
    connect(reply, &QNetworkReply::readyRead, reply, active);
    armTimeout(serial, 0);
    return reply;
}

void WebRequester::armTimeout(quint64 serial, quint64 seenActivity)
{
    // Armed when the request is sent, which is when it goes on the wire (no more are admitted
    // than Qt opens connections), and again while data arrives: a slow answer is never cut.
    auto check = [this, serial, seenActivity] {
        QNetworkReply* reply = liveReplies_.value(serial, nullptr);
        if (!reply || shutDown_)
            return;
        const quint64 activity = reply->property(activityProperty).toULongLong();
        if (activity != seenActivity) {
            armTimeout(serial, activity);
            return;
        }
        reply->setProperty(timedOutProperty, true);
        reply->abort();
    };
    if (timeoutScheduler_)
        timeoutScheduler_(transferTimeoutMs_, check);
    else
        QTimer::singleShot(transferTimeoutMs_, this, check);
}

void WebRequester::requestCapabilities()
{
    if (shutDown_ || capabilitiesReply_)
        return;
    if (!active_) {
        // Nothing is fetched for a layer nobody sees.
        capabilitiesPending_ = true;
        return;
    }
    capabilitiesPending_ = false;
    capabilitiesReply_ = get(capabilitiesNetwork_, getCapabilitiesUrl(url_));
}

void WebRequester::slotCapabilitiesDownloadFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    liveReplies_.remove(serialOf(reply));
    if (reply == capabilitiesReply_)
        capabilitiesReply_ = nullptr;
    if (shutDown_)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool tooLarge = reply->property(tooLargeProperty).toBool();
    const bool failed = tooLarge || reply->error() != QNetworkReply::NoError || status < 200 || status > 299;
    const QByteArray body = tooLarge ? QByteArray() : reply->readAll();
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const bool shortBody = !failed && announced > 0 && body.size() < announced;
    const QString exception = exceptionReportText(body);
    if (failed || shortBody || !exception.isEmpty()) {
        QString reason;
        if (tooLarge)
            reason = QStringLiteral("capabilities larger than %1 bytes").arg(maximumBodyBytes);
        else if (shortBody)
            reason = QStringLiteral("capabilities shorter than announced");
        else if (reply->property(timedOutProperty).toBool())
            reason = QStringLiteral("no transfer for %1 s").arg(transferTimeoutMs_ / 1000.0);
        else if (reply->error() != QNetworkReply::NoError)
            reason = errorText(reply);
        else if (exception.isEmpty())
            reason = QStringLiteral("HTTP status %1").arg(status);
        if (!exception.isEmpty())
            reason += (reason.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("the service answered: ") +
                      exception;
        const bool clientError = status >= 400 && status < 500;
        const bool permanent = tooLarge || status == 404 || status == 410 || (!exception.isEmpty() && status < 500) ||
                               (clientError && reply->error() != QNetworkReply::NoError && !exception.isEmpty());
        capabilitiesFailed(reason, permanent);
        return;
    }
    capabilitiesReceived(body);
}

void WebRequester::capabilitiesFailed(const QString& reason, bool permanent)
{
    if (!serviceDown_ && !permanent)
        qDebug().noquote() << QStringLiteral("Could not read the capabilities of %1 (%2); asking again after a while.")
                                  .arg(serviceName(), reason);
    serviceDown_ = true;
    if (!initialized_ && !triedKeptCapabilities_) {
        triedKeptCapabilities_ = true;
        const QByteArray kept = keptCapabilities();
        if (!kept.isEmpty() && initFromCapabilities(QString::fromUtf8(kept))) {
            initialized_ = true;
            usingCachedCapabilities_ = true;
            description_ = describeCapabilities(QString::fromUtf8(kept));
            qWarning().noquote() << QStringLiteral("The description of %1 kept in the cache is in use: the service "
                                                   "cannot be reached (%2).")
                                        .arg(serviceName(), reason);
            emit sigRequesterInitialized();
        }
    }
    if (!unreachableLogged_ && (permanent || capabilitiesAttempts_ >= retryDelaysMs.size())) {
        unreachableLogged_ = true;
        qWarning().noquote() << QCoreApplication::translate("QObject", "Could not read the web service capabilities.") +
                                    QStringLiteral(" %1: %2").arg(serviceName(), reason);
    }
    if (!permanent)
        scheduleCapabilities();
}

void WebRequester::scheduleCapabilities()
{
    if (capabilitiesScheduled_)
        return;
    capabilitiesScheduled_ = true;
    schedule(capabilitiesRetryDelay(capabilitiesAttempts_++), [this] {
        capabilitiesScheduled_ = false;
        requestCapabilities();
    });
}

void WebRequester::capabilitiesReceived(const QByteArray& body)
{
    capabilitiesAttempts_ = 0;
    const QString text = QString::fromUtf8(body);
    if (!initialized_) {
        // The subclass says why it cannot use the document.
        if (!initFromCapabilities(text))
            return;
        initialized_ = true;
        description_ = describeCapabilities(text);
        keepCapabilities(body);
        serviceAnswers();
        emit sigRequesterInitialized();
        return;
    }
    // A probe. The tiles of the description in use are only right while the service still
    // describes them so.
    if (!descriptionChanged_ && describeCapabilities(text) != description_) {
        descriptionChanged_ = true;
        warnOnce(QStringLiteral("description changed"),
                 QStringLiteral("The service %1 now describes other tiles than the description in use; no more tiles "
                                "are downloaded for this layer until it is built again.")
                     .arg(serviceName()));
    }
    usingCachedCapabilities_ = false;
    keepCapabilities(body);
    // Given up while the service itself answered: its tiles fail, and asking for them again
    // would only repeat that. They are asked for again once the service was down and is back.
    if (serviceDown_)
        serviceAnswers();
}

void WebRequester::serviceAnswers()
{
    if (serviceDown_) {
        serviceDown_ = false;
        unreachableLogged_ = false;
        qInfo().noquote() << QStringLiteral("The web service %1 answers again.").arg(serviceName());
    }
    reportFailureCounts();
    const QSet<WebTile*> tiles = givenUp_;
    givenUp_.clear();
    // Back to the manager, which asks for them again at their next display.
    for (WebTile* tile : tiles)
        emit sigImageLoadingFailed(tile);
}

void WebRequester::keepCapabilities(const QByteArray& body)
{
    if (!isCacheReady())
        return;
    const QString path = cacheDirectory_.filePath(capabilitiesFileName);
    QString reason;
    bool refused = false;
    if (!writeRegularFileAtomically(path, body, &reason, &refused) && refused)
        refuseCacheFile(path, reason, true);
}

QByteArray WebRequester::keptCapabilities() const
{
    QFile file;
    if (!openCacheFile(file, cacheDirectory_.filePath(capabilitiesFileName)) || file.size() > maximumBodyBytes)
        return QByteArray();
    return file.readAll();
}

bool WebRequester::openCacheFile(QFile& file, const QString& path) const
{
    if (!isCacheFileUsable(path))
        return false;
    // A link is not followed, a pipe not waited on: only a regular file of the cache is read.
    QString reason;
    bool refused = false;
    if (openRegularFile(file, path, false, &reason, &refused))
        return true;
    if (refused)
        refuseCacheFile(path, reason, false);
    return false;
}

bool WebRequester::answerFromCache(WebTile* tile, uint tileSize, const QString& path)
{
    QFile file;
    if (!openCacheFile(file, path))
        return false;
    QImage image;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const bool refused = !TileImageReader::refusal(reader, maximumImageSide).isEmpty();
    if (!refused && reader.read(&image) && !image.isNull()) {
        // The time of use decides what the budget trims first.
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        complete(tile, image, tileSize);
        return true;
    }
    file.close();
    qDebug().noquote() << "Removing the undecodable cache file" << path;
    // Removing takes the name away, never what a link there would point to.
    QFile::remove(path);
    return false;
}

void WebRequester::complete(WebTile* tile, const QImage& image, uint tileSize)
{
    // A service that sends tiles larger (or smaller) than its matrix says would otherwise have
    // them drawn over their neighbours.
    if (tileSize > 0 && image.size() != QSize(int(tileSize), int(tileSize))) {
        emit sigImageCompleted(
            tile, image.scaled(int(tileSize), int(tileSize), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        return;
    }
    emit sigImageCompleted(tile, image);
}

void WebRequester::slotRetrieveTile(WebTile* loadingTile, uint tileSize)
{
    if (shutDown_ || !loadingTile)
        return;
    if (answerFromCache(loadingTile, tileSize, cacheFilePath(loadingTile)))
        return;
    if (tileManager_ && loadingTile->getLevel() >= tileManager_->getLevelCount())
        return;
    if (usingCachedCapabilities_) {
        // Offline: the parent stands in until the service answers again.
        givenUp_.insert(loadingTile);
        emit sigImageUnavailable(loadingTile);
        return;
    }
    if (descriptionChanged_) {
        emit sigImageUnavailable(loadingTile);
        return;
    }
    TileRequest request = buildTileRequest(loadingTile, tileSize);
    request.tileSize = tileSize;
    if (request.url.isEmpty()) {
        emit sigImageUnavailable(loadingTile);
        return;
    }
    if (downloadsInFlight_ < maximumDownloads)
        startRequest(request);
    else
        waiting_.append(request);
}

void WebRequester::startRequest(const TileRequest& request)
{
    const QString path = cacheFilePath(request.tile);
    // A retry or a request that waited: another tiled map may have fetched it meanwhile.
    if (answerFromCache(request.tile, request.tileSize, path))
        return;
    if (!SharedTileDownloads::claim(path, this)) {
        sharedWaiting_[path] << request;
        return;
    }
    claims_.insert(path);
    sendTileRequest(request);
}

void WebRequester::sendTileRequest(const TileRequest& request)
{
    QNetworkReply* reply = get(tileNetwork_, request.url);
    downloads_.insert(reply, request.tile);
    requests_.insert(reply, request);
    ++downloadsInFlight_;
}

bool WebRequester::isWanted(const WebTile* tile) const
{
    // Two displays: one may be running on the GUI thread while this one is read.
    return !tileManager_ || tile->getWantedGeneration() + 1 >= tileManager_->getDisplayGeneration();
}

void WebRequester::releaseClaim(const QString& path)
{
    if (claims_.remove(path))
        SharedTileDownloads::release(path, this);
}

void WebRequester::startWaitingRequests()
{
    // Newest first: the tiles of the latest view go before older ones; a view already left
    // gets nothing.
    while (downloadsInFlight_ < maximumDownloads && !waiting_.isEmpty()) {
        const TileRequest request = waiting_.takeLast();
        if (!isWanted(request.tile)) {
            attempts_.remove(request.tile);
            releaseClaim(cacheFilePath(request.tile));
            emit sigImageLoadingFailed(request.tile);
            continue;
        }
        startRequest(request);
    }
}

void WebRequester::slotSharedDownloadEnded(const QString& key)
{
    if (shutDown_)
        return;
    const QList<TileRequest> requests = sharedWaiting_.take(key);
    for (const TileRequest& request : requests) {
        // A download that failed there is tried here.
        if (!answerFromCache(request.tile, request.tileSize, key))
            waiting_.append(request);
    }
    startWaitingRequests();
}

WebRequester::Outcome WebRequester::decodeReply(QNetworkReply* reply, QImage& image, QByteArray& body, QString& kind,
                                                QString& reason) const
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->property(tooLargeProperty).toBool()) {
        kind = QStringLiteral("too large");
        reason = QStringLiteral("body larger than %1 bytes").arg(maximumBodyBytes);
        return Outcome::Unavailable;
    }
    if (status == 404 || status == 410) {
        kind = reason = QStringLiteral("HTTP status %1").arg(status);
        return Outcome::Unavailable;
    }
    if (reply->error() == QNetworkReply::InsecureRedirectError ||
        reply->error() == QNetworkReply::TooManyRedirectsError) {
        const QUrl target =
            reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        kind = QStringLiteral("redirect");
        reason = QStringLiteral("redirected to %1, which is not followed")
                     .arg(OWS::Requester::displayUrl(target.toString(QUrl::FullyEncoded)));
        return Outcome::Unavailable;
    }
    if (reply->error() != QNetworkReply::NoError) {
        if (reply->property(timedOutProperty).toBool()) {
            kind = QStringLiteral("time-out");
            reason = QStringLiteral("no transfer for %1 s").arg(transferTimeoutMs_ / 1000.0);
            return Outcome::Retry;
        }
        kind = errorText(reply);
        reason = QStringLiteral("Network error: ") + kind;
        const QString exception = status >= 400 ? exceptionReportText(reply->readAll()) : QString();
        if (!exception.isEmpty()) {
            reason += QStringLiteral(", the service answered: ") + exception;
            // The service says what is wrong with the request: asking again changes nothing.
            if (status < 500) {
                kind = QStringLiteral("exception");
                return Outcome::Unavailable;
            }
        }
        return Outcome::Retry;
    }
    body = reply->readAll();
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > 0 && body.size() < announced) {
        kind = QStringLiteral("short body");
        reason = QStringLiteral("body of %1 bytes, %2 announced").arg(body.size()).arg(announced);
        return Outcome::Retry;
    }
    const QString exception = exceptionReportText(body);
    if (!exception.isEmpty()) {
        kind = QStringLiteral("exception");
        reason = QStringLiteral("the service answered: ") + exception;
        return Outcome::Unavailable;
    }
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only a picture, since a body that is none is a failure to try again. One whose header
    // gives no size is one the readers would allocate at a size they could not tell.
    const QString refused = reader.canRead() ? TileImageReader::refusal(reader, maximumImageSide) : QString();
    if (!refused.isEmpty()) {
        kind = QStringLiteral("image too large");
        reason = QStringLiteral("a picture that is not decoded: %1").arg(refused);
        return Outcome::Unavailable;
    }
    if (status < 200 || status > 299 || !reader.read(&image) || image.isNull()) {
        image = QImage();
        kind = QStringLiteral("bad image");
        reason = QStringLiteral("Received bad image: %1 bytes of %2 (HTTP status %3)")
                     .arg(body.size())
                     .arg(reply->header(QNetworkRequest::ContentTypeHeader).toString().left(60))
                     .arg(status);
        return Outcome::Retry;
    }
    if (image.width() > maximumImageSide || image.height() > maximumImageSide) {
        image = QImage();
        kind = QStringLiteral("image too large");
        reason = QStringLiteral("image too large");
        return Outcome::Unavailable;
    }
    return Outcome::Image;
}

void WebRequester::slotProcessTile(QNetworkReply* reply)
{
    reply->deleteLater();
    liveReplies_.remove(serialOf(reply));
    if (shutDown_)
        return;
    --downloadsInFlight_;
    WebTile* tile = downloads_.take(reply);
    const TileRequest request = requests_.take(reply);
    if (!tile) {
        // Not one of ours: nothing to answer, and an exception cannot leave a slot.
        qCritical().noquote()
            << QCoreApplication::translate("QObject", "Invalid WebTile in %1").arg(QStringLiteral("slotProcessTile"));
        startWaitingRequests();
        return;
    }
    QImage image;
    QByteArray body;
    QString kind;
    QString reason;
    const QString path = cacheFilePath(tile);
    switch (decodeReply(reply, image, body, kind, reason)) {
    case Outcome::Image:
        attempts_.remove(tile);
        if (!request.placement.isNull() && request.tileSize > 0) {
            // Only part of the tile exists at the service: the rest stays transparent.
            QImage whole(int(request.tileSize), int(request.tileSize), QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            QPainter painter(&whole);
            painter.drawImage(request.placement, image);
            painter.end();
            image = whole;
            body.clear();
            QBuffer buffer(&body);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, getImageFormat().toLatin1().constData());
        }
        complete(tile, image, request.tileSize);
        writeCacheFile(path, body);
        // Written first: those waiting for it read it from the cache.
        releaseClaim(path);
        if (serviceDown_)
            serviceAnswers();
        break;
    case Outcome::Unavailable:
        attempts_.remove(tile);
        releaseClaim(path);
        noteFailure(kind, reason);
        if (kind == QLatin1String("redirect") || kind == QLatin1String("exception"))
            warnOnce(kind, QStringLiteral("Could not download the tile (please your check access rights to this "
                                          "content). %1: %2")
                               .arg(serviceName(), reason));
        emit sigImageUnavailable(tile);
        break;
    case Outcome::Retry:
        retryOrGiveUp(request, kind, reason);
        break;
    }
    startWaitingRequests();
}

void WebRequester::noteFailure(const QString& kind, const QString& reason)
{
    if (failureCounts_[kind]++ > 0)
        return;
    failureTexts_.insert(kind, reason);
    qDebug().noquote() << QStringLiteral("Tile downloads from %1 fail: %2").arg(serviceName(), reason);
}

void WebRequester::reportFailureCounts()
{
    for (auto it = failureCounts_.cbegin(); it != failureCounts_.cend(); ++it) {
        if (it.value() > 1)
            qInfo().noquote() << QStringLiteral("%1 tile downloads from %2 failed: %3")
                                     .arg(it.value())
                                     .arg(serviceName(), failureTexts_.value(it.key()));
    }
    failureCounts_.clear();
    failureTexts_.clear();
}

void WebRequester::retryOrGiveUp(const TileRequest& request, const QString& kind, const QString& reason)
{
    WebTile* tile = request.tile;
    noteFailure(kind, reason);
    const int attempt = attempts_.value(tile, 0);
    if (attempt < retryDelaysMs.size()) {
        attempts_.insert(tile, attempt + 1);
        schedule(retryDelaysMs.at(attempt), [this, request] {
            waiting_.append(request);
            startWaitingRequests();
        });
        return;
    }
    attempts_.remove(tile);
    releaseClaim(cacheFilePath(tile));
    warnOnce(QStringLiteral("given up"),
             QStringLiteral("Could not download the tile (please your check access rights to this content). %1: %2")
                 .arg(serviceName(), reason));
    // Until the service answers again, which the capabilities tell.
    givenUp_.insert(tile);
    emit sigImageUnavailable(tile);
    scheduleCapabilities();
}

void WebRequester::schedule(int delayMs, std::function<void()> task)
{
    auto guarded = [this, task] {
        if (!shutDown_)
            task();
    };
    if (retryScheduler_)
        retryScheduler_(delayMs, guarded);
    else
        QTimer::singleShot(int(delayMs * retryDelayScale_), this, guarded);
}

void WebRequester::writeCacheFile(const QString& path, const QByteArray& body)
{
    if (cacheState_ == CacheState::Refused || refusedDirectories_.contains(QFileInfo(path).path()))
        return;
    // Written beside its place and renamed: a reader, or a second requester on the same
    // service, never sees half a file; what is at the place is replaced only when it is a
    // regular file.
    bool refused = false;
    auto write = [this, &path, &body, &refused] {
        QString reason;
        if (!isCacheReady())
            return false;
        if (writeRegularFileAtomically(path, body, &reason, &refused))
            return true;
        if (refused)
            refuseCacheFile(path, reason, true);
        return false;
    };
    // The level directory is made once; someone may have emptied the cache since.
    auto remake = [this, &path] {
        cacheState_ = CacheState::Unchecked;
        return isCacheReady() && makeLevelDirectory(QFileInfo(path).path());
    };
    const bool written = write() || (!refused && remake() && write());
    if (refused)
        return;
    if (!written) {
        if (!cacheWriteFailureLogged_) {
            cacheWriteFailureLogged_ = true;
            qWarning().noquote() << QCoreApplication::translate("QObject", "Could not write the web tile cache in %1.")
                                        .arg(cacheDirectory_.absolutePath());
        }
        return;
    }
    if (cacheBytes_ < 0) {
        cacheBytes_ = 0;
        QDirIterator it(cacheDirectory_.absolutePath(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (isTileFile(it.fileInfo(), cacheDirectory_))
                cacheBytes_ += it.fileInfo().size();
        }
    } else {
        cacheBytes_ += body.size();
    }
    if (cacheBytes_ > budgetBytes_)
        trimCache();
}

void WebRequester::trimCache()
{
    QList<QFileInfo> files;
    qint64 total = 0;
    QDirIterator it(cacheDirectory_.absolutePath(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!isTileFile(it.fileInfo(), cacheDirectory_))
            continue;
        files << it.fileInfo();
        total += it.fileInfo().size();
    }
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo& file : qAsConst(files)) {
        if (total <= trimBytes_)
            break;
        if (QFile::remove(file.absoluteFilePath()))
            total -= file.size();
    }
    cacheBytes_ = total;
    // Level directories of matrices the service no longer has empty out and go.
    QDir service(cacheDirectory_);
    for (const QString& name : service.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        service.rmdir(name);
    levelDirectories_.clear();
}

void WebRequester::slotShutDown()
{
    shutDown_ = true;
    tileNetwork_->disconnect(this);
    capabilitiesNetwork_->disconnect(this);
    SharedTileDownloads::forget(this);
    claims_.clear();
    sharedWaiting_.clear();
    const auto replies = downloads_.keys();
    downloads_.clear();
    requests_.clear();
    liveReplies_.clear();
    for (QNetworkReply* reply : replies) {
        reply->abort();
        delete reply;
    }
    if (capabilitiesReply_) {
        capabilitiesReply_->abort();
        delete capabilitiesReply_;
        capabilitiesReply_ = nullptr;
    }
    waiting_.clear();
    attempts_.clear();
    givenUp_.clear();
    downloadsInFlight_ = 0;
    reportFailureCounts();
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread()) {
        // Back to the application's thread, and this one ended: its owner waits for that.
        QThread* own = thread();
        moveToThread(QCoreApplication::instance()->thread());
        own->quit();
    }
}

} // namespace Graphics
} // namespace Orbiscan
