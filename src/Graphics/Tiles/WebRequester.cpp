#include "Graphics/Tiles/WebRequester.h"

#include "Graphics/GraphicsProcessValues.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/WebTile.h"

#include <OWS/Requester.h>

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
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace Orbiscan {
namespace Graphics {

const int WebRequester::maximumDownloads = 8;
const qint64 WebRequester::maximumBodyBytes = 16 * 1024 * 1024;
const int WebRequester::maximumImageSide = 4096;
const int WebRequester::transferTimeoutMs = 20000;
const QList<int> WebRequester::retryDelaysMs = {500, 1000, 2000, 4000, 8000};
const qint64 WebRequester::cacheBudgetBytes = qint64(512) * 1024 * 1024;
const qint64 WebRequester::cacheTrimBytes = qint64(400) * 1024 * 1024;

namespace {

const char* const tooLargeProperty = "orbiscanBodyTooLarge";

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

} // namespace

WebRequester::WebRequester(TileManager* manager, const QString& url)
    : QObject(nullptr)
    , tileManager_(manager)
    , capabilitiesNetwork_(new QNetworkAccessManager(this))
    , tileNetwork_(new QNetworkAccessManager(this))
    , url_(url)
    , transferTimeoutMs_(transferTimeoutMs)
    , budgetBytes_(cacheBudgetBytes)
    , trimBytes_(cacheTrimBytes)
{
    setCacheKeyExtra(QString());
    connect(tileNetwork_, SIGNAL(finished(QNetworkReply*)), this, SLOT(slotProcessTile(QNetworkReply*)));
    connect(capabilitiesNetwork_, SIGNAL(finished(QNetworkReply*)), this,
            SLOT(slotCapabilitiesDownloadFinished(QNetworkReply*)));
}

WebRequester::~WebRequester() = default;

QString WebRequester::cacheDirectoryName(const QString& url, const QString& extra)
{
    // Upper case first: the item names then match in any case, and values that differ only in
    // case share a directory. The root comes from the URL as given.
    const QString upper = url.toUpper();
    const QString host = sanitizedHost(QUrl(upper).host(QUrl::FullyEncoded));
    QByteArray key = OWS::Requester::getUrlRoot(url).toLocal8Bit();
    for (const char* name : {"LAYERS", "STYLES", "CRS", "FORMAT"})
        key += OWS::Requester::queryItemValue(upper, QString::fromLatin1(name)).toLocal8Bit();
    key += extra.toLocal8Bit();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("cache.") + host + QLatin1Char('_') + QString::fromLatin1(digest);
}

void WebRequester::setCacheKeyExtra(const QString& extra)
{
    const QDir root = temporaryDirectory;
    cacheDirectory_ = QDir(root.filePath(cacheDirectoryName(url_, extra)));
    cacheBytes_ = -1;
}

void WebRequester::setCacheBudget(qint64 budgetBytes, qint64 trimBytes)
{
    budgetBytes_ = budgetBytes;
    trimBytes_ = std::min(trimBytes, budgetBytes);
}

QDir WebRequester::levelDirectory(uint level) const
{
    QDir dir(cacheDirectory_);
    const QString name = QStringLiteral("level%1").arg(level);
    dir.mkpath(name);
    dir.setPath(dir.filePath(name));
    return dir;
}

QString WebRequester::cacheFilePath(const WebTile* tile) const
{
    return QStringLiteral("%1/tx_%3_%4.%5")
        .arg(levelDirectory(tile->getLevel()).absolutePath())
        .arg(tile->getColumn())
        .arg(tile->getRow())
        .arg(getImageFormat());
}

void WebRequester::slotInitialize()
{
    requestCapabilities();
}

QNetworkReply* WebRequester::get(QNetworkAccessManager* network, const QString& url)
{
    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    // A redirect could lead anywhere; a tile service has no reason to send one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs_);
    QNetworkReply* reply = network->get(request);
    auto guard = [reply](qint64 received) {
        if (received > maximumBodyBytes && !reply->property(tooLargeProperty).toBool()) {
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply,
            [reply, guard] { guard(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    connect(reply, &QNetworkReply::downloadProgress, reply, [guard](qint64 received, qint64) { guard(received); });
    return reply;
}

void WebRequester::requestCapabilities()
{
    capabilitiesReply_ = get(capabilitiesNetwork_, getCapabilitiesUrl(url_));
}

void WebRequester::slotCapabilitiesDownloadFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply == capabilitiesReply_)
        capabilitiesReply_ = nullptr;
    if (shutDown_)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool tooLarge = reply->property(tooLargeProperty).toBool();
    const bool failed = tooLarge || reply->error() != QNetworkReply::NoError || status < 200 || status > 299;
    const QByteArray body = failed ? QByteArray() : reply->readAll();
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const bool shortBody = !failed && announced > 0 && body.size() < announced;
    if (failed || shortBody) {
        const QString reason = tooLarge    ? QStringLiteral("capabilities larger than %1 bytes").arg(maximumBodyBytes)
                               : shortBody ? QStringLiteral("capabilities shorter than announced")
                               : reply->error() != QNetworkReply::NoError
                                   ? errorText(reply)
                                   : QStringLiteral("HTTP status %1").arg(status);
        const bool permanent = tooLarge || status == 404 || status == 410;
        if (!permanent && capabilitiesAttempts_ < retryDelaysMs.size()) {
            qDebug().noquote() << "Capabilities of" << OWS::Requester::displayUrl(url_)
                               << "failed (" + reason + "), retrying";
            schedule(retryDelaysMs.at(capabilitiesAttempts_++), [this] { requestCapabilities(); });
            return;
        }
        qWarning().noquote() << QCoreApplication::translate("QObject", "Could not read the web service capabilities.");
        qDebug().noquote() << reason;
        return;
    }
    initialized_ = initFromCapabilities(QString::fromUtf8(body));
    if (initialized_)
        emit sigRequesterInitialized();
}

bool WebRequester::readCacheFile(const QString& path, QImage& image) const
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maximumImageSide || size.height() > maximumImageSide))
        return false;
    return reader.read(&image) && !image.isNull();
}

void WebRequester::slotRetrieveTile(WebTile* loadingTile, uint tileSize)
{
    if (shutDown_ || !loadingTile)
        return;
    const QString path = cacheFilePath(loadingTile);
    if (QFile::exists(path)) {
        QImage image;
        if (readCacheFile(path, image)) {
            // The time of use decides what the budget trims first.
            QFile file(path);
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
            emit sigImageCompleted(loadingTile, image);
            return;
        }
        qDebug().noquote() << "Removing the undecodable cache file" << path;
        QFile::remove(path);
    }
    if (loadingTile->getLevel() >= tileManager_->getLevelCount())
        return;
    const TileRequest request = buildTileRequest(loadingTile, tileSize);
    if (request.url.isEmpty()) {
        emit sigImageUnavailable(loadingTile);
        return;
    }
    if (downloadsInFlight_ < maximumDownloads)
        sendTileRequest(request);
    else
        waiting_.append(request);
}

void WebRequester::sendTileRequest(const TileRequest& request)
{
    QNetworkReply* reply = get(tileNetwork_, request.url);
    downloads_.insert(reply, request.tile);
    requests_.insert(reply, request);
    ++downloadsInFlight_;
}

void WebRequester::startWaitingRequests()
{
    // Newest first: the tiles of the latest view go before older ones.
    while (downloadsInFlight_ < maximumDownloads && !waiting_.isEmpty())
        sendTileRequest(waiting_.takeLast());
}

WebRequester::Outcome WebRequester::decodeReply(QNetworkReply* reply, QImage& image, QByteArray& body,
                                                QString& reason) const
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->property(tooLargeProperty).toBool()) {
        reason = QStringLiteral("body larger than %1 bytes").arg(maximumBodyBytes);
        return Outcome::Unavailable;
    }
    if (status == 404 || status == 410) {
        reason = QStringLiteral("HTTP status %1").arg(status);
        return Outcome::Unavailable;
    }
    if (reply->error() != QNetworkReply::NoError) {
        reason = QStringLiteral("Network error: ") + errorText(reply);
        return Outcome::Retry;
    }
    body = reply->readAll();
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > 0 && body.size() < announced) {
        reason = QStringLiteral("body of %1 bytes, %2 announced").arg(body.size()).arg(announced);
        return Outcome::Retry;
    }
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maximumImageSide || size.height() > maximumImageSide)) {
        reason = QStringLiteral("image of %1 x %2 pixels").arg(size.width()).arg(size.height());
        return Outcome::Unavailable;
    }
    if (status < 200 || status > 299 || !reader.read(&image) || image.isNull()) {
        image = QImage();
        reason = QStringLiteral("Received bad image: ") +
                 OWS::Requester::displayUrl(reply->header(QNetworkRequest::LocationHeader).toUrl().toString());
        return Outcome::Retry;
    }
    if (image.width() > maximumImageSide || image.height() > maximumImageSide) {
        image = QImage();
        reason = QStringLiteral("image too large");
        return Outcome::Unavailable;
    }
    return Outcome::Image;
}

void WebRequester::slotProcessTile(QNetworkReply* reply)
{
    reply->deleteLater();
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
    QString reason;
    const QString& url = request.url;
    switch (decodeReply(reply, image, body, reason)) {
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
        emit sigImageCompleted(tile, image);
        writeCacheFile(cacheFilePath(tile), body);
        break;
    case Outcome::Unavailable:
        attempts_.remove(tile);
        qDebug().noquote() << "Tile not available from" << OWS::Requester::displayUrl(url) << ":" << reason;
        emit sigImageUnavailable(tile);
        break;
    case Outcome::Retry:
        retryOrGiveUp(request, reason);
        break;
    }
    startWaitingRequests();
}

void WebRequester::retryOrGiveUp(const TileRequest& request, const QString& reason)
{
    WebTile* tile = request.tile;
    const int attempt = attempts_.value(tile, 0);
    qDebug().noquote() << "Tile download from" << OWS::Requester::displayUrl(request.url) << "failed:" << reason;
    if (attempt < retryDelaysMs.size()) {
        attempts_.insert(tile, attempt + 1);
        schedule(retryDelaysMs.at(attempt), [this, request] {
            waiting_.append(request);
            startWaitingRequests();
        });
        return;
    }
    attempts_.remove(tile);
    if (!giveUpLogged_) {
        giveUpLogged_ = true;
        qWarning().noquote() << "Could not download the tile (please your check access rights to this content).";
    }
    emit sigImageUnavailable(tile);
}

void WebRequester::schedule(int delayMs, std::function<void()> retry)
{
    auto guarded = [this, retry] {
        if (!shutDown_)
            retry();
    };
    if (retryScheduler_)
        retryScheduler_(delayMs, guarded);
    else
        QTimer::singleShot(delayMs, this, guarded);
}

void WebRequester::writeCacheFile(const QString& path, const QByteArray& body)
{
    QSaveFile file(path);
    // Written beside its place and renamed: a reader, or a second requester on the same
    // service, never sees half a file.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        if (!cacheWriteFailureLogged_) {
            cacheWriteFailureLogged_ = true;
            qWarning().noquote() << QCoreApplication::translate("QObject", "Could not write the web tile cache in %1.")
                                        .arg(cacheDirectory_.absolutePath());
        }
        return;
    }
    if (cacheBytes_ < 0) {
        cacheBytes_ = 0;
        QDirIterator it(cacheDirectory_.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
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
    QDirIterator it(cacheDirectory_.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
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
}

void WebRequester::slotShutDown()
{
    shutDown_ = true;
    tileNetwork_->disconnect(this);
    capabilitiesNetwork_->disconnect(this);
    const auto replies = downloads_.keys();
    downloads_.clear();
    requests_.clear();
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
    downloadsInFlight_ = 0;
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
}

} // namespace Graphics
} // namespace Orbiscan
