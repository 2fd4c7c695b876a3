#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>

class QImage;
class QNetworkAccessManager;
class QNetworkReply;

namespace Orbiscan {
namespace Graphics {

class TileManager;
class TileMatrixSet;
class WebTile;

/*!
 * The base of the web map service clients. One requester serves one tile manager and runs on
 * a thread of its own; it reaches the manager only through its signals.
 *
 * The life of the service: slotInitialize fetches the capabilities once (retried after 0.5, 1,
 * 2, 4 and 8 s on a transient failure); a subclass reads them and creates the tile matrix set;
 * sigRequesterInitialized announces it.
 *
 * The life of a tile request: answered at once from the disk cache when its file decodes
 * (a file that does not is removed); otherwise queued, and sent while fewer than
 * maximumDownloads are in flight, the newest waiting request first. A download ends as:
 * - an image (decoded, within the size limits): sigImageCompleted, then written to the cache;
 * - 404 or 410, an image too large, a body past maximumBodyBytes or a URL that could not be
 *   built: sigImageUnavailable, the parent stands in for the rest of the run;
 * - anything else (5xx, redirect, connection error, time-out, a body that does not decode or
 *   falls short of its Content-Length): sent again after the next retry delay; after the last
 *   one the tile is unavailable too, and that is logged once.
 *
 * Disk cache: one directory per service under temporaryDirectory, "cache.HOST_DIGEST", with
 * "levelN/tx_C_R.SUFFIX" files written atomically. Only the host (letters, digits, '.', '-'
 * kept, everything else '_'), the hexadecimal digest and numbers enter a path. Each directory
 * is kept under a budget: past cacheBudgetBytes it is trimmed to cacheTrimBytes, least recently
 * used files first (a hit refreshes a file's time).
 *
 * Log lines name URLs without user-info and query, which may carry keys.
 */
class WebRequester : public QObject
{
    Q_OBJECT

public:
    struct TileRequest
    {
        WebTile* tile = nullptr;
        QString url;
        //! Where the image goes in a tile of tileSize pixels when it covers only part of the
        //! tile (a box clamped to the service's bounds); null for the whole tile.
        QRect placement;
        uint tileSize = 0;
    };

    static const int maximumDownloads;
    static const qint64 maximumBodyBytes;
    static const int maximumImageSide;
    static const int transferTimeoutMs;
    static const QList<int> retryDelaysMs;
    static const qint64 cacheBudgetBytes;
    static const qint64 cacheTrimBytes;

    //! Runs retry after delayMs milliseconds; the default uses a timer on the requester's thread.
    using RetryScheduler = std::function<void(int delayMs, std::function<void()> retry)>;

    WebRequester(TileManager* manager, const QString& url);
    ~WebRequester() override;

    virtual bool isInitialized() const { return initialized_; }
    virtual TileMatrixSet* getTileMatrixSet() const = 0;
    virtual void requestCapabilities();
    virtual QString getCapabilitiesUrl(const QString& url) const = 0;
    //! True when the service is usable; the tile matrix set then exists.
    virtual bool initFromCapabilities(const QString& document) = 0;
    //! The request of a tile; an empty URL when it cannot be built.
    virtual TileRequest buildTileRequest(WebTile* tile, uint tileSize) = 0;
    //! The suffix of cached tile files.
    virtual const QString& getImageFormat() const = 0;

    const QString& getUrl() const { return url_; }
    const QDir& getCacheDirectory() const { return cacheDirectory_; }
    //! The cache directory's name for a source URL; extra enters the digest (empty for none).
    static QString cacheDirectoryName(const QString& url, const QString& extra);
    //! The cache file of a tile; creates its level directory.
    QString cacheFilePath(const WebTile* tile) const;

    // Seams for tests; call before the requester is moved to its thread.
    void setRetryScheduler(RetryScheduler scheduler) { retryScheduler_ = std::move(scheduler); }
    void setTransferTimeout(int ms) { transferTimeoutMs_ = ms; }
    void setCacheBudget(qint64 budgetBytes, qint64 trimBytes);

    int getDownloadsInFlight() const { return downloadsInFlight_; }
    int getWaitingRequestCount() const { return waiting_.size(); }
    //! The requests not started yet, oldest first.
    const QList<TileRequest>& getWaitingRequests() const { return waiting_; }

signals:
    void sigImageCompleted(Orbiscan::Graphics::WebTile* loadingTile, QImage image);
    void sigImageLoadingFailed(Orbiscan::Graphics::WebTile* loadingTile);
    void sigRequesterInitialized();
    //! The service does not have the tile, or will not give it: the parent stands in.
    void sigImageUnavailable(Orbiscan::Graphics::WebTile* loadingTile);

public slots:
    void slotRetrieveTile(Orbiscan::Graphics::WebTile* loadingTile, uint tileSize);
    void slotInitialize();
    void slotCapabilitiesDownloadFinished(QNetworkReply* reply);
    //! Aborts every download and moves the requester to the thread of the application, so that
    //! its owner can delete it there once the requester's thread has ended.
    void slotShutDown();

protected slots:
    void slotProcessTile(QNetworkReply* reply);

protected:
    //! Recomputes the cache directory with extra in the digest (GUI thread, before any tile).
    void setCacheKeyExtra(const QString& extra);
    TileManager* getTileManager() const { return tileManager_; }

private:
    enum class Outcome { Image, Unavailable, Retry };

    QDir levelDirectory(uint level) const;
    void sendTileRequest(const TileRequest& request);
    void startWaitingRequests();
    QNetworkReply* get(QNetworkAccessManager* network, const QString& url);
    Outcome decodeReply(QNetworkReply* reply, QImage& image, QByteArray& body, QString& reason) const;
    bool readCacheFile(const QString& path, QImage& image) const;
    void writeCacheFile(const QString& path, const QByteArray& body);
    void trimCache();
    void retryOrGiveUp(const TileRequest& request, const QString& reason);
    void schedule(int delayMs, std::function<void()> retry);

    TileManager* tileManager_;
    QNetworkAccessManager* capabilitiesNetwork_;
    QNetworkReply* capabilitiesReply_ = nullptr;
    QNetworkAccessManager* tileNetwork_;
    QHash<QNetworkReply*, WebTile*> downloads_;
    QHash<QNetworkReply*, TileRequest> requests_;
    QList<TileRequest> waiting_;
    int downloadsInFlight_ = 0;
    QDir cacheDirectory_;
    QString url_;
    bool initialized_ = false;

    QHash<WebTile*, int> attempts_;
    int capabilitiesAttempts_ = 0;
    RetryScheduler retryScheduler_;
    int transferTimeoutMs_;
    qint64 budgetBytes_;
    qint64 trimBytes_;
    // Bytes in the cache directory; -1 until it has been measured.
    qint64 cacheBytes_ = -1;
    bool cacheWriteFailureLogged_ = false;
    bool giveUpLogged_ = false;
    bool shutDown_ = false;
};

} // namespace Graphics
} // namespace Orbiscan
