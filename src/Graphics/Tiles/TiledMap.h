#pragma once

#include <QGraphicsObject>
#include <QMap>
#include <functional>

class QGraphicsView;

namespace Orbiscan {
namespace Geometry {
class Projection;
}
namespace Graphics {

class TileManager;

/*!
 * The scene item of one tile pyramid. It draws nothing itself: its tile manager's images are
 * its children. On each paint it works out the visible scene area and the level that suits
 * the zoom and hands both to the manager. While the zoom changes, and until settleTimeMs
 * after the last change, only tiles already loaded show; new ones load once it has settled.
 */
class TiledMap : public QGraphicsObject
{
    Q_OBJECT

public:
    //! Milliseconds after the last zoom change during which nothing new loads.
    static const qint64 settleTimeMs;

    /*!
     * source: a local tile directory or a web map service URL.
     * \throws MyException when the web service cannot be set up
     */
    TiledMap(const QString& source, Geometry::Projection* projection, QGraphicsItem* parent = nullptr);
    ~TiledMap() override;

    //! The clock of the settle timer, in milliseconds; a monotonic clock unless a test sets one.
    void setClock(std::function<qint64()> nowMs);

    bool isValid() const;
    TileManager* getTileManager() const { return tileManager_; }
    uint getLevel() const { return level_; }
    const QMap<float, uint>& getResolutionToLevel() const { return resolutionToLevel_; }

    /*!
     * The coarsest level whose tile pixel covers no more than 1.5 screen pixels; the finest when
     * every level is coarser, level 0 when the map has no levels yet.
     * \throws MyException "Must use a valid QGraphicsView" for a null view
     */
    uint chooseLevel(QGraphicsView* view, int viewportHeight, double visibleSceneHeight) const;

    QRectF boundingRect() const override;
    //! \throws MyException when the paint widget does not belong to a graphics view
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void slotOnProjectionChanged();

protected slots:
    void slotTileManagerInitialized();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    //! Tells the manager whether the map is shown (in a scene and visible).
    void updateActivity();

    QGraphicsView* view_ = nullptr;
    QMap<float, uint> resolutionToLevel_;
    uint level_ = 0;
    double lastLevelOfDetail_ = -1.0;
    // The settle timer: valid while settleStartMs_ >= 0.
    qint64 settleStartMs_ = -1;
    std::function<qint64()> clock_;
    TileManager* tileManager_ = nullptr;
    bool active_ = false;
};

} // namespace Graphics
} // namespace Orbiscan
