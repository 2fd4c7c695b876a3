#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QFile;
class QImage;
struct stat;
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
 * The life of the service: capabilities are fetched once the layer is shown (setActive). A
 * subclass reads them and creates the tile matrix set; sigRequesterInitialized announces it,
 * and the document is kept in the cache directory. While the service cannot be reached the
 * kept document stands in, so that cached tiles show offline, and the capabilities are asked
 * for again after 0.5, 1, 2, 4, 8 s, doubling up to 60 s, for as long as the layer is shown.
 * Once the service answers, the tiles given up meanwhile are sent back to the manager
 * (sigImageLoadingFailed), which asks for them again.
 *
 * The life of a tile request: answered at once from the disk cache when its file decodes
 * (a file that does not is removed); otherwise queued, and sent while fewer than
 * maximumDownloads are in flight, the newest waiting request first; a waiting request for a
 * tile that the last two displays did not need is dropped (sigImageLoadingFailed). A tile
 * that another requester of the process is downloading is not fetched twice: it is read from
 * the cache once that download ends (SharedTileDownloads). A download ends as:
 * - an image (decoded, within the size limits, scaled to the tile size): sigImageCompleted,
 *   then written to the cache;
 * - 404 or 410, an image too large, a body past maximumBodyBytes, a service exception report,
 *   a redirect to another host or a URL that could not be built: sigImageUnavailable, the
 *   parent stands in for the rest of the run;
 * - anything else (5xx, connection error, no transfer for transferTimeoutMs, a body that does
 *   not decode or falls short of its Content-Length): sent again after the next retry delay;
 *   after the last one the tile is given up until the service answers again.
 *
 * Disk cache: one directory per service under temporaryDirectory, "cache.HOST_DIGEST", with
 * "capabilities.xml" and "levelN_KEY/tx_C_R.SUFFIX" files written atomically. The root is
 * opened once, on the requester's thread, by the rules of openRoot (not another user's link,
 * nor another user's directory, nor one that others may change); everything below it is reached
 * from the descriptors of the directories opened, so that nothing renamed or linked after a
 * check is followed. The directories are made for the process's user alone (an existing one is
 * used only when it is a directory of that user, its rights then narrowed); a file is read only
 * when it is a regular file (a link is not followed, a pipe not waited on) and replaced only by
 * a new file of its own: a link or anything else at a file's place, or a directory of another
 * user or a link at a directory's place, is refused and logged once. KEY names what makes the
 * picture of a level's tiles (levelCacheKey), so that a changed matrix never reuses an old tile.
 * Only the host (letters, digits, '.', '-' kept, everything else '_'), hexadecimal digests and
 * numbers enter a path. Each directory is kept under a budget: past cacheBudgetBytes its tiles
 * are trimmed to cacheTrimBytes, least recently used files first (a hit refreshes a file's
 * time), old level directories included.
 *
 * Log lines name the service (its URL without user-info and query, which may carry keys) and
 * its layer; a failing service is logged once per kind of failure, with a count when it ends.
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

    //! As many as the connections Qt opens to one host: a request admitted is on the wire, so
    //! its transfer time-out never runs while it waits for a connection.
    static const int maximumDownloads;
    static const qint64 maximumBodyBytes;
    static const int maximumImageSide;
    static const int transferTimeoutMs;
    static const QList<int> retryDelaysMs;
    static const int longestCapabilitiesDelayMs;
    static const qint64 cacheBudgetBytes;
    static const qint64 cacheTrimBytes;
    static const QString capabilitiesFileName;

    //! Runs task after delayMs milliseconds; the default uses a timer on the requester's thread.
    using RetryScheduler = std::function<void(int delayMs, std::function<void()> task)>;

    /*!
     * The map projection is the current projection's name at construction (GUI thread); it
     * decides which reference systems the service is asked for (referenceSystemsFor).
     */
    WebRequester(TileManager* manager, const QString& url);
    ~WebRequester() override;

    virtual bool isInitialized() const { return initialized_; }
    virtual TileMatrixSet* getTileMatrixSet() const = 0;
    virtual void requestCapabilities();
    virtual QString getCapabilitiesUrl(const QString& url) const = 0;
    //! True when the service is usable; the tile matrix set then exists. Logs why not.
    virtual bool initFromCapabilities(const QString& document) = 0;
    /*!
     * What a capabilities document gives this layer's tiles (the reference system, matrices,
     * values asked for), without changing the requester; empty when it gives nothing usable.
     * Two documents with the same description give the same tiles.
     */
    virtual QString describeCapabilities(const QString& document) const = 0;
    //! The request of a tile; an empty URL when it cannot be built.
    virtual TileRequest buildTileRequest(WebTile* tile, uint tileSize) = 0;
    //! The suffix of cached tile files.
    virtual const QString& getImageFormat() const = 0;
    //! What makes the picture of the tiles of this tile's level.
    virtual QString levelCacheKey(const WebTile* tile) const = 0;
    //! The service and its layer as log lines name them.
    virtual QString serviceName() const;

    /*!
     * The reference system identifiers whose pictures a map projection shows right, best first:
     * CRS:84 and EPSG:4326 for the equirectangular map, web Mercator for the Mercator map, none
     * for the others (a web layer cannot be drawn there).
     */
    static QStringList referenceSystemsFor(const QString& projectionName);
    //! Whether a web layer can be drawn on a map of that projection.
    static bool canDraw(const QString& projectionName) { return !referenceSystemsFor(projectionName).isEmpty(); }
    //! The delay before the capabilities are asked for again after the given failed attempt.
    static int capabilitiesRetryDelay(int attempt);

    const QString& getUrl() const { return url_; }
    const QDir& getCacheDirectory() const { return cacheDirectory_; }
    //! The cache directory's name for a source URL.
    static QString cacheDirectoryName(const QString& url);
    //! The name of the level directory of a level cache key.
    static QString levelDirectoryName(uint level, const QString& key);
    //! The path of a tile's cache file (for the log and the shared downloads; nothing is made).
    QString cacheFilePath(const WebTile* tile) const;
    //! The projection name the layer is drawn on; empty: no reference system is refused.
    const QString& getMapProjection() const { return mapProjection_; }

    // Seams for tests; call before the requester is moved to its thread.
    void setRetryScheduler(RetryScheduler scheduler) { retryScheduler_ = std::move(scheduler); }
    //! The clock of transfer time-outs (default: a timer on the requester's thread).
    void setTimeoutScheduler(RetryScheduler scheduler) { timeoutScheduler_ = std::move(scheduler); }
    void setTransferTimeout(int ms) { transferTimeoutMs_ = ms; }
    void setCacheBudget(qint64 budgetBytes, qint64 trimBytes);
    void setMapProjection(const QString& name) { mapProjection_ = name; }
    /*!
     * For tests of whole maps, whose requesters run on threads of their own: the retry and
     * back-off delays of every requester made from now on are multiplied by scale (1 at start).
     */
    static void setRetryDelayScale(double scale);
    //! Whether the layer is shown; only then are capabilities fetched. True at construction.
    void setActive(bool active) { active_ = active; }

    //! Whether the capabilities wait for the layer to be shown: nothing has been fetched for it.
    bool isWaitingToBeShown() const { return capabilitiesPending_; }
    int getDownloadsInFlight() const { return downloadsInFlight_; }
    int getWaitingRequestCount() const { return waiting_.size(); }
    //! The requests not started yet, oldest first.
    const QList<TileRequest>& getWaitingRequests() const { return waiting_; }
    //! Whether the kept capabilities document is in use because the service cannot be reached.
    bool isUsingCachedCapabilities() const { return usingCachedCapabilities_; }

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
    //! its owner can delete it there once the requester's thread has ended, which it then ends.
    void slotShutDown();
    //! The layer was shown or hidden.
    void slotSetActive(bool active);
    //! Another requester's download of a cache file ended (SharedTileDownloads).
    void slotSharedDownloadEnded(const QString& key);

protected slots:
    void slotProcessTile(QNetworkReply* reply);

protected:
    TileManager* getTileManager() const { return tileManager_; }
    //! Logs a warning once per key for this requester.
    void warnOnce(const QString& key, const QString& text);

private:
    enum class Outcome { Image, Unavailable, Retry };
    enum class CacheState { Unchecked, Ready, Unwritable, Refused };

    /*!
     * Whether the service's cache directory is there for this user alone (made at the first
     * call, and again after a write failed). The root is opened once, by the rules of openRoot;
     * from then on every directory and file is reached from its descriptor, never by its path.
     */
    bool isCacheReady() const;
    /*!
     * The descriptor of the cache's root, or -1 (refused says whether it was refused, not
     * missing or unwritable). The path up to the root is the user's and is followed as given.
     * The root itself, a name other users can foresee in a shared directory, is not a link
     * unless the link is the user's own in a directory that only its owner may change (then it
     * is followed, once, here), and it is a directory of the user or the system that only its
     * owner may change (or, as /tmp, only the owner of each entry).
     */
    static int openRoot(const QString& root, QString* reason, bool* refused);
    //! The descriptor of a tile's level directory, made when create; -1 when missing or refused
    //! (a refusal is logged once, and the level is not used again).
    int openLevelDirectory(const WebTile* tile, bool create) const;
    QString levelNameOf(const WebTile* tile) const;
    static QString tileFileName(const WebTile* tile, const QString& suffix);
    //! Opens a cache file of a directory for reading when it is a regular file, not a link
    //! (refusals logged; path names it in the log).
    bool openCacheFile(QFile& file, int directory, const QString& name, const QString& path) const;
    void refuseCacheFile(const QString& path, const QString& reason, bool write) const;
    //! Calls visit for every regular file in the level directories of the service's directory.
    void forEachTileFile(
        const std::function<void(const QString& level, const QString& name, const struct stat&)>& visit) const;
    void closeCache() const;
    void startRequest(const TileRequest& request);
    void sendTileRequest(const TileRequest& request);
    void releaseClaim(const QString& path);
    void startWaitingRequests();
    bool isWanted(const WebTile* tile) const;
    bool answerFromCache(WebTile* tile, uint tileSize);
    void complete(WebTile* tile, const QImage& image, uint tileSize);
    QNetworkReply* get(QNetworkAccessManager* network, const QString& url);
    void armTimeout(quint64 serial, quint64 seenActivity);
    Outcome decodeReply(QNetworkReply* reply, QImage& image, QByteArray& body, QString& kind, QString& reason) const;
    void writeCacheFile(const WebTile* tile, const QByteArray& body);
    void trimCache();
    void retryOrGiveUp(const TileRequest& request, const QString& kind, const QString& reason);
    void schedule(int delayMs, std::function<void()> task);
    //! The capabilities asked for again after the back-off delay, unless already scheduled.
    void scheduleCapabilities();
    void noteFailure(const QString& kind, const QString& reason);
    void reportFailureCounts();
    void capabilitiesFailed(const QString& reason, bool permanent);
    void capabilitiesReceived(const QByteArray& body);
    void serviceAnswers();
    void keepCapabilities(const QByteArray& body);
    QByteArray keptCapabilities() const;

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
    QString mapProjection_;

    QHash<WebTile*, int> attempts_;
    int capabilitiesAttempts_ = 0;
    RetryScheduler retryScheduler_;
    RetryScheduler timeoutScheduler_;
    int transferTimeoutMs_;
    double retryDelayScale_;
    qint64 budgetBytes_;
    qint64 trimBytes_;
    // Bytes of tiles in the cache directory; -1 until it has been measured.
    qint64 cacheBytes_ = -1;
    bool cacheWriteFailureLogged_ = false;
    bool shutDown_ = false;

    std::atomic<bool> active_{true};
    // Capabilities to ask for once the layer is shown again.
    bool capabilitiesPending_ = false;
    bool capabilitiesScheduled_ = false;
    // The service failed to answer since it last did.
    bool serviceDown_ = false;
    bool usingCachedCapabilities_ = false;
    bool triedKeptCapabilities_ = false;
    bool unreachableLogged_ = false;
    // The kept document stood in and the service now describes other tiles: nothing more is
    // downloaded with the old description.
    bool descriptionChanged_ = false;
    QString description_;
    // Tiles given up on transient failures: asked for again once the service answers.
    QSet<WebTile*> givenUp_;
    // Failures since the service last answered, by kind, with the first one's text.
    QHash<QString, int> failureCounts_;
    QHash<QString, QString> failureTexts_;
    QSet<QString> warned_;
    // Replies by serial number: a time-out finds its reply only while it runs.
    QHash<quint64, QNetworkReply*> liveReplies_;
    quint64 nextSerial_ = 0;
    // Requests waiting for another requester's download, by cache file.
    QHash<QString, QList<TileRequest>> sharedWaiting_;
    // Cache files this requester downloads for others too.
    QSet<QString> claims_;
    // Whether the cache may be used at all, and the level directories refused (a link, another
    // user's, rights that cannot be narrowed), by name: nothing in those is read or written.
    mutable CacheState cacheState_ = CacheState::Unchecked;
    mutable QSet<QString> refusedDirectories_;
    // The root and the service's directory, opened on the requester's thread.
    mutable int rootDescriptor_ = -1;
    mutable int serviceDescriptor_ = -1;
    mutable bool cacheFileRefusalLogged_ = false;
};

} // namespace Graphics
} // namespace Orbiscan
