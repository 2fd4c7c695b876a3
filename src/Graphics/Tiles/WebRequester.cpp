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
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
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

// Only its owner may add, rename or remove entries, or, as in /tmp, only the owner of each.
bool onlyOwnersMayChange(const struct stat& status)
{
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (status.st_mode & S_ISVTX) != 0;
}

bool isOwnOrSystems(const struct stat& status)
{
    return status.st_uid == ::geteuid() || status.st_uid == 0;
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
    closeCache();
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
        // The root is opened once and never looked up by its name again; the service's directory
        // and everything in it are the requester's own, made for its user alone, reached from
        // their descriptors, and nothing in them is followed.
        QString reason;
        bool refused = false;
        if (rootDescriptor_ < 0)
            rootDescriptor_ = openRoot(QFileInfo(cacheDirectory_.absolutePath()).absolutePath(), &reason, &refused);
        if (serviceDescriptor_ >= 0)
            ::close(serviceDescriptor_);
        serviceDescriptor_ =
            rootDescriptor_ < 0
                ? -1
                : openPrivateDirectoryAt(rootDescriptor_, QFileInfo(cacheDirectory_.absolutePath()).fileName(), true,
                                         &reason, &refused);
        if (serviceDescriptor_ >= 0)
            cacheState_ = CacheState::Ready;
        else
            cacheState_ = refused ? CacheState::Refused : CacheState::Unwritable;
        if (cacheState_ == CacheState::Refused)
            qWarning().noquote()
                << QStringLiteral("The web tile cache %1 is not used: %2.").arg(cacheDirectory_.absolutePath(), reason);
    }
    return cacheState_ == CacheState::Ready;
}

int WebRequester::openRoot(const QString& root, QString* reason, bool* refused)
{
    *refused = false;
    auto refuse = [reason, refused](const QString& why) {
        *reason = why;
        *refused = true;
        return -1;
    };
    auto fail = [reason](int error) {
        *reason = QString::fromLocal8Bit(std::strerror(error));
        return -1;
    };
    const QFileInfo info(root);
    // A root at the top of the tree is opened as the entry "." of itself.
    const QString parent = info.fileName().isEmpty() ? info.absoluteFilePath() : info.absolutePath();
    const QByteArray name = info.fileName().isEmpty() ? QByteArray(".") : QFile::encodeName(info.fileName());
    // "--tempdir" names the parent; the root below it is made for the user alone.
    if (!QDir().mkpath(parent))
        return fail(ENOENT);
    const int above = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (above < 0)
        return fail(errno);
    const auto closeAbove = qScopeGuard([above] { ::close(above); });
    struct stat entry;
    if (::fstatat(above, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || (::mkdirat(above, name.constData(), 0700) != 0 && errno != EEXIST) ||
            ::fstatat(above, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(errno);
    }
    const bool link = S_ISLNK(entry.st_mode);
    if (link) {
        // Another user's link could be pointed anywhere at any time after this check; the user's
        // own, where nobody else may rename it, is the user's choice.
        if (entry.st_uid != ::geteuid())
            return refuse(QStringLiteral("the directory %1 is a symbolic link that belongs to another user").arg(root));
        struct stat holder;
        if (::fstat(above, &holder) != 0)
            return fail(errno);
        if (!isOwnOrSystems(holder) || !onlyOwnersMayChange(holder))
            return refuse(
                QStringLiteral("the directory %1 is a symbolic link in %2, which others may change").arg(root, parent));
    }
    const int fd = ::openat(above, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (errno == ELOOP)
            return refuse(QStringLiteral("the directory %1 is a symbolic link").arg(root));
        return fail(errno);
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    // Another user who may rename what is in the root could swap the service's directory for
    // another before it is opened.
    QString why;
    if (!isOwnOrSystems(status))
        why = QStringLiteral("the directory %1 belongs to another user").arg(root);
    else if (!onlyOwnersMayChange(status))
        why = QStringLiteral("others may change the directory %1").arg(root);
    if (!why.isEmpty()) {
        ::close(fd);
        return refuse(why);
    }
    return fd;
}

void WebRequester::closeCache() const
{
    for (int* descriptor : {&serviceDescriptor_, &rootDescriptor_}) {
        if (*descriptor >= 0)
            ::close(*descriptor);
        *descriptor = -1;
    }
    cacheState_ = CacheState::Unchecked;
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

QString WebRequester::levelNameOf(const WebTile* tile) const
{
    return levelDirectoryName(tile->getLevel(), levelCacheKey(tile));
}

QString WebRequester::tileFileName(const WebTile* tile, const QString& suffix)
{
    return QStringLiteral("tx_%1_%2.%3").arg(tile->getColumn()).arg(tile->getRow()).arg(suffix);
}

int WebRequester::openLevelDirectory(const WebTile* tile, bool create) const
{
    if (!isCacheReady())
        return -1;
    const QString name = levelNameOf(tile);
    if (refusedDirectories_.contains(name))
        return -1;
    QString reason;
    bool refused = false;
    const int fd = openPrivateDirectoryAt(serviceDescriptor_, name, create, &reason, &refused);
    if (fd < 0 && refused) {
        refusedDirectories_.insert(name);
        qWarning().noquote() << QStringLiteral("The web tile cache directory %1 is not used: %2.")
                                    .arg(cacheDirectory_.absoluteFilePath(name), reason);
    }
    return fd;
}

QString WebRequester::cacheFilePath(const WebTile* tile) const
{
    return cacheDirectory_.absoluteFilePath(levelNameOf(tile) + QLatin1Char('/') +
                                            tileFileName(tile, getImageFormat()));
}

void WebRequester::forEachTileFile(
    const std::function<void(const QString& level, const QString& name, const struct stat&)>& visit) const
{
    // capabilities.xml lies in the service directory itself; tiles lie in level directories.
    forEachEntryAt(serviceDescriptor_, [this, &visit](const QString& level, const struct stat& status) {
        if (!S_ISDIR(status.st_mode))
            return;
        const int fd = openPrivateDirectoryAt(serviceDescriptor_, level, false, nullptr);
        if (fd < 0)
            return;
        forEachEntryAt(fd, [&level, &visit](const QString& name, const struct stat& file) {
            if (S_ISREG(file.st_mode))
                visit(level, name, file);
        });
        ::close(fd);
    });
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
    QString reason;
    bool refused = false;
    if (!writeRegularFileAtomicallyAt(serviceDescriptor_, capabilitiesFileName, body, &reason, &refused) && refused)
        refuseCacheFile(cacheDirectory_.filePath(capabilitiesFileName), reason, true);
}

QByteArray WebRequester::keptCapabilities() const
{
    QFile file;
    if (!isCacheReady() ||
        !openCacheFile(file, serviceDescriptor_, capabilitiesFileName,
                       cacheDirectory_.filePath(capabilitiesFileName)) ||
        file.size() > maximumBodyBytes)
        return QByteArray();
    return file.readAll();
}

bool WebRequester::openCacheFile(QFile& file, int directory, const QString& name, const QString& path) const
{
    // A link is not followed, a pipe not waited on: only a regular file of the cache is read.
    QString reason;
    bool refused = false;
    if (openRegularFileAt(file, directory, name, false, &reason, &refused))
        return true;
    if (refused)
        refuseCacheFile(path, reason, false);
    return false;
}

bool WebRequester::answerFromCache(WebTile* tile, uint tileSize)
{
    const int level = openLevelDirectory(tile, false);
    if (level < 0)
        return false;
    const auto closeLevel = qScopeGuard([level] { ::close(level); });
    const QString name = tileFileName(tile, getImageFormat());
    const QString path = cacheFilePath(tile);
    QFile file;
    if (!openCacheFile(file, level, name, path))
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
    ::unlinkat(level, QFile::encodeName(name).constData(), 0);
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
    if (answerFromCache(loadingTile, tileSize))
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
    // A retry or a request that waited: another tiled map may have fetched it meanwhile.
    if (answerFromCache(request.tile, request.tileSize))
        return;
    const QString path = cacheFilePath(request.tile);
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
        if (!answerFromCache(request.tile, request.tileSize))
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
        writeCacheFile(tile, body);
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

void WebRequester::writeCacheFile(const WebTile* tile, const QByteArray& body)
{
    if (cacheState_ == CacheState::Refused || refusedDirectories_.contains(levelNameOf(tile)))
        return;
    // Written beside its place and renamed: a reader, or a second requester on the same
    // service, never sees half a file; what is at the place is replaced only when it is a
    // regular file.
    bool refused = false;
    auto write = [this, tile, &body, &refused] {
        const int level = openLevelDirectory(tile, true);
        if (level < 0) {
            refused = cacheState_ == CacheState::Refused || refusedDirectories_.contains(levelNameOf(tile));
            return false;
        }
        QString reason;
        const bool written =
            writeRegularFileAtomicallyAt(level, tileFileName(tile, getImageFormat()), body, &reason, &refused);
        ::close(level);
        if (refused)
            refuseCacheFile(cacheFilePath(tile), reason, true);
        return written;
    };
    // Someone may have emptied the cache since: the service's directory is made again, in the
    // root opened at the start.
    auto remake = [this] {
        cacheState_ = CacheState::Unchecked;
        return isCacheReady();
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
        forEachTileFile(
            [this](const QString&, const QString&, const struct stat& file) { cacheBytes_ += file.st_size; });
    } else {
        cacheBytes_ += body.size();
    }
    if (cacheBytes_ > budgetBytes_)
        trimCache();
}

void WebRequester::trimCache()
{
    struct TileFile
    {
        QString level;
        QString name;
        qint64 size;
        qint64 usedNs;
    };
    QList<TileFile> files;
    qint64 total = 0;
    forEachTileFile([&files, &total](const QString& level, const QString& name, const struct stat& file) {
        files << TileFile{level, name, qint64(file.st_size),
                          qint64(file.st_mtim.tv_sec) * 1000000000 + qint64(file.st_mtim.tv_nsec)};
        total += file.st_size;
    });
    std::sort(files.begin(), files.end(), [](const TileFile& a, const TileFile& b) { return a.usedNs < b.usedNs; });
    QHash<QString, int> levels;
    for (const TileFile& file : qAsConst(files)) {
        if (total <= trimBytes_)
            break;
        if (!levels.contains(file.level))
            levels.insert(file.level, openPrivateDirectoryAt(serviceDescriptor_, file.level, false, nullptr));
        const int level = levels.value(file.level);
        if (level >= 0 && ::unlinkat(level, QFile::encodeName(file.name).constData(), 0) == 0)
            total -= file.size;
    }
    for (const int level : qAsConst(levels))
        if (level >= 0)
            ::close(level);
    cacheBytes_ = total;
    // Level directories of matrices the service no longer has empty out and go.
    forEachEntryAt(serviceDescriptor_, [this](const QString& name, const struct stat& status) {
        if (S_ISDIR(status.st_mode))
            ::unlinkat(serviceDescriptor_, QFile::encodeName(name).constData(), AT_REMOVEDIR);
    });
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
    closeCache();
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread()) {
        // Back to the application's thread, and this one ended: its owner waits for that.
        QThread* own = thread();
        moveToThread(QCoreApplication::instance()->thread());
        own->quit();
    }
}

} // namespace Graphics
} // namespace Orbiscan
