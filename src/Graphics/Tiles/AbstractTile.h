#pragma once

#include <QImage>
#include <QObject>
#include <QString>

namespace Orbiscan {
namespace Graphics {

class TileItem;
class TileManager;

/*!
 * One image of a tile pyramid, at a level, a column and a row.
 *
 * The life of a tile: it is created NEW at its first display. Displayed for real (not
 * display-only) it asks whether its image exists; if not it is UNAVAILABLE for good and its
 * parent stands in. Otherwise it goes TO_LOAD, then LOADING while its image is read or
 * fetched, then LOADED once its item exists. Eviction deletes the item and puts it back to
 * TO_LOAD. The tile itself lives as long as its manager; only its item comes and goes.
 */
class AbstractTile : public QObject
{
    Q_OBJECT

public:
    enum State { NEW = 0, TO_LOAD = 1, UNAVAILABLE = 2, LOADING = 3, LOADED = 4 };

    //! Memory cost in MiB of a 32-bit square image of that size.
    static float memoryCostOf(uint tileSize);

    AbstractTile(uint level, uint column, uint row, uint tileSize);
    AbstractTile(const QString& levelName, uint level, uint column, uint row, uint tileSize);
    ~AbstractTile() override;

    virtual bool isAvailable() const = 0;
    virtual void load(bool synchronous) = 0;
    virtual void cancelLoading();
    //! MiB of the loaded image.
    virtual float getMemoryCost() const;

    /*!
     * Shows the tile if loaded, else loads it or lets its parent stand in (see the class note).
     * displayOnly: only what is loaded may show; nothing starts loading.
     */
    void display(bool displayOnly, bool synchronous);
    /*!
     * Deletes the item of a LOADING or LOADED tile and puts it back to TO_LOAD; returns the
     * cost freed, 0 (and nothing changes) in any other state.
     */
    float unload();

    QString getLevelName() const { return levelName_; }
    uint getLevel() const { return level_; }
    uint getColumn() const { return column_; }
    uint getRow() const { return row_; }
    uint getTileSize() const { return tileSize_; }
    int getState() const { return state_; }
    void setState(int state) { state_ = state; }
    TileItem* getItem() const { return item_; }

    //! Scene units covered by the tile; 1 / 2^level unless the manager sets its set's span.
    double getSceneSpan() const { return sceneSpan_; }
    void setSceneSpan(double span) { sceneSpan_ = span; }

    // Links of the manager's least-recently-used ring; null outside it.
    AbstractTile* getNext() const { return next_; }
    AbstractTile* getPrevious() const { return previous_; }
    void setNext(AbstractTile* tile) { next_ = tile; }
    void setPrevious(AbstractTile* tile) { previous_ = tile; }

signals:
    void sigGraphicsItemCreated();
    void sigGraphicsItemIsVisible();
    void sigParentDisplayRequested(bool displayOnly);

public slots:
    //! Makes the tile's (hidden) item from the image, replacing any item it had; LOADED.
    void slotSetLoadedImage(QImage image);
    //! Places a loaded tile's item at its origin as the manager computes it.
    void slotUpdateItemPosition(Orbiscan::Graphics::TileManager* tileManager);

private:
    QString levelName_;
    uint level_;
    uint column_;
    uint row_;
    uint tileSize_;
    int state_ = NEW;
    TileItem* item_ = nullptr;
    AbstractTile* next_ = nullptr;
    AbstractTile* previous_ = nullptr;
    double sceneSpan_;
};

} // namespace Graphics
} // namespace Orbiscan
