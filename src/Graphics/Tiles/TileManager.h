#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QSet>
#include <QString>

#include <atomic>

class QGraphicsItem;
class QImage;
class QThread;

namespace Orbiscan {
namespace Graphics {

class AbstractTile;
class TileItem;
class TileMatrixSet;
class WebRequester;
class WebTile;

/*!
 * The engine behind one tiled map: decides from the source whether tiles come from a local
 * directory or a web service, keeps one table of tiles per level, shows on each paint the
 * tiles that cover the view (parents standing in for missing ones), and unloads the least
 * recently used tiles once their images pass a memory ceiling.
 *
 * A web source runs its requester on a thread of its own (when threaded) and talks to it only
 * through queued signals. Destruction shuts the requester down on its thread, ends the thread
 * and waits for it, deletes the requester and only then the tiles, so that no request still
 * queued on either side can reach a deleted tile.
 *
 * Memory: loaded images count against maximumMemoryCost (MiB); eviction brings the count down
 * to evictionTargetCost from the least recently used end. Level-0 tiles, the tiles shown by
 * the latest displayTiles and the most recent tile are never evicted.
 */
class TileManager : public QObject
{
    Q_OBJECT

public:
    enum TileMode { INVALID = 0, LOCAL = 1, WEB = 2 };

    static const double maximumMemoryCost;
    static const double evictionTargetCost;
    //! Levels of a local pyramid's regular matrix set.
    static const uint localLevelCount;
    //! Tile size of a local pyramid in which no image could be read.
    static const uint defaultTileSize;
    /*!
     * The most tiles one displayTiles shows: 8K screens of 256-pixel tiles, 4K screens of
     * 128-pixel ones. A view that needs more at the level asked for is shown at a coarser one.
     */
    static const qint64 maximumTilesPerPaint;

    /*!
     * mapItem becomes the parent item of every tile image; sceneWidth is where tiles wrap.
     * source: a web map service URL or a local tile directory (relative: against the parent
     * of the program's directory). Neither gives the mode INVALID and a warning.
     */
    TileManager(QGraphicsItem* mapItem, double sceneWidth, const QString& source, bool threaded);
    /*!
     * As above; active says whether the map is shown from the start. A web source fetches
     * nothing while its map is not shown (setActive).
     */
    TileManager(QGraphicsItem* mapItem, double sceneWidth, const QString& source, bool threaded, bool active);
    ~TileManager() override;

    /*!
     * Width of the first readable image of a pyramid, searched depth first, PNG files first,
     * then the other image formats; -1 when there is none. Each directory is searched once.
     */
    static int findTileSize(const QString& directory);

    /*!
     * Shuts down the web requester of every manager of the process that runs one on a thread
     * of its own, ends those threads and waits for them, at most \a waitMs in all; the managers
     * stay, without requester and not ready. False when one was still at work then (the network
     * library can take minutes over a hostile service's answer, a head of a hundred thousand
     * fields), which is left as it is: its manager keeps it.
     */
    static bool stopAllWebRequesters(int waitMs);
    /*!
     * The end of the program's web requesters: stopAllWebRequesters(requesterStopMs); when one is
     * still at work then, a warning says so and the process ends at once with \a exitCode, without
     * the static destructors that the requester's thread could still reach. The end of the
     * application object does the same (the world scene, and with it the tiled maps, lasts as
     * long as the process), with the exit code the program then ends with: a program that calls
     * this first ends while its application object is still there.
     */
    static void endWebRequesters(int exitCode);
    //! How long the end of the program waits for the requesters' threads (endWebRequesters).
    static const int requesterStopMs;

    //! \throws MyException in the mode INVALID or without a tile matrix set
    uint getTileSize(uint level) const;
    //! \throws MyException in the mode INVALID or without a tile matrix set
    QString getTileLevelName(uint level) const;
    bool isReady() const;
    int getTileMode() const { return tileMode_; }
    TileMatrixSet* getTileMatrixSet() const { return tileMatrixSet_; }
    const QString& getTileDirectory() const { return tileDirectory_; }
    //! Scene position of a tile's top-left corner with the x offset; (0, 0) when not ready.
    QPointF getTileOrigin(const QPair<uint, uint>& tile, uint level) const;
    double getXOffset() const { return xOffset_; }
    void setXOffset(double xOffset);
    double getMemoryCost() const { return memoryCost_; }
    uint getLevelCount() const { return levelCount_; }
    //! How many displayTiles calls there were; read by the requester's thread.
    quint64 getDisplayGeneration() const { return displayGeneration_.load(std::memory_order_relaxed); }
    //! Whether the map is shown: a web source fetches its capabilities only then.
    void setActive(bool active);
    //! The tile of a level at (column, row), or null when it was never displayed.
    AbstractTile* findTile(uint level, uint column, uint row) const;
    const QSet<TileItem*>& getDisplayedItems() const { return displayedItems_; }
    AbstractTile* getMostRecentTile() const { return mostRecentTile_; }
    //! The web source's requester; null for other sources.
    WebRequester* getWebRequester() const { return webRequester_; }

    /*!
     * Hides what the previous call showed, then displays the tiles of a level that cover the
     * visible scene area between the two corners. displayOnly: show only loaded tiles.
     */
    void displayTiles(const QPointF& topLeft, const QPointF& bottomRight, uint level, bool displayOnly);

    /*!
     * The column ranges (first, last, both included and within 0 to lastColumn) displayed for a
     * view whose left edge lies in column ax and right edge in column bx (both taken within the
     * scene), nx columns wide. Worked out in floating point: the columns may lie anywhere;
     * lastColumn is below the largest int.
     */
    static QList<QPair<int, int>> columnRanges(double ax, double bx, double nx, double lastColumn);
    //! Ceiling and eviction target in MiB; maximumMemoryCost and evictionTargetCost unless set.
    void setMemoryLimits(double ceiling, double target);
    /*!
     * Whether the tile items paint themselves (true at start). A map that draws its tiles
     * reprojected switches it off: the items are then only the pictures it samples.
     */
    void setItemsPainted(bool painted);
    bool areItemsPainted() const { return itemsPainted_; }

signals:
    void sigTilesNeedUpdate(Orbiscan::Graphics::TileManager* tileManager);
    void sigInitializationDone();
    //! Declared for the web requester's start; never emitted.
    void sigInitializeWebRequester();

protected slots:
    void slotAddLoadedTileItemToScene();
    void slotSetWebLoadedImage(Orbiscan::Graphics::WebTile* loadingTile, QImage image);
    void slotWebLoadingFailed(Orbiscan::Graphics::WebTile* loadingTile);
    void slotTileAboutToBeDisplayed();
    void slotDisplayParentTile(bool displayOnly);
    void slotWebRequesterInitialized();
    void slotTileMatrixSetInitialized();
    //! The service will not give the tile: its parent stands in from now on.
    void slotWebTileUnavailable(Orbiscan::Graphics::WebTile* loadingTile);

private:
    //! The tiles of a level that cover the view: column ranges, rows, and how many in all.
    struct TilePlan
    {
        QList<QPair<int, int>> ranges;
        int firstRow = 0;
        int lastRow = -1;
        qint64 count = 0;
    };
    TilePlan planTiles(const QPointF& topLeft, const QPointF& bottomRight, uint level) const;
    //! The directory or service, as log lines name it.
    QString sourceName() const;
    void setUpWebRequester(const QString& url, bool threaded, bool active);
    //! The end of the application object (a post routine): endWebRequesters with the exit code
    //! the program ends with.
    static void endWebRequestersWithTheApplication();
    //! stopAllWebRequesters(requesterStopMs), with the warning when one did not stop.
    static bool stopAllWebRequestersForTheEnd();
    void deleteWebRequester();
    //! Stops and deletes the requester, waiting at most \a waitMs (-1: for ever) for its thread.
    bool stopWebRequester(int waitMs);
    //! Asks a threaded requester to stop, once, without waiting for it.
    void askWebRequesterToStop();
    void installTileMatrixSet(TileMatrixSet* set);
    AbstractTile* getOrCreateTile(uint level, uint column, uint row);
    void displayTile(uint level, uint column, uint row, bool displayOnly);
    void touch(AbstractTile* tile);
    void unlink(AbstractTile* tile);
    void evict();
    AbstractTile* senderTile(const char* slotName) const;
    // The work of the three tile slots, for a tile known without asking for the sender, which
    // scans every connection the manager has: three for every tile it ever made.
    void addLoadedTileItemToScene(AbstractTile* tile);
    void tileAboutToBeDisplayed(AbstractTile* tile);
    void displayParentTile(AbstractTile* tile, bool displayOnly);

    QGraphicsItem* mapItem_;
    double sceneWidth_;
    QList<QHash<QPair<uint, uint>, AbstractTile*>> tileTables_;
    QSet<TileItem*> displayedItems_;
    int tileMode_ = INVALID;
    double xOffset_ = 0.0;
    bool itemsPainted_ = true;
    quint16 levelCount_ = 0;
    std::atomic<quint64> displayGeneration_{0};
    QString tileDirectory_;
    TileMatrixSet* tileMatrixSet_ = nullptr;
    WebRequester* webRequester_ = nullptr;
    QThread* requesterThread_ = nullptr;
    bool requesterAskedToStop_ = false;
    AbstractTile* mostRecentTile_ = nullptr;
    double memoryCost_ = 0.0;
    double memoryCeiling_ = maximumMemoryCost;
    double evictionTarget_ = evictionTargetCost;
    // Tiles whose item cost is in memoryCost_: only those are subtracted again.
    QSet<AbstractTile*> countedTiles_;
    bool tooManyTilesLogged_ = false;
};

} // namespace Graphics
} // namespace Orbiscan

Q_DECLARE_METATYPE(Orbiscan::Graphics::TileManager*)
