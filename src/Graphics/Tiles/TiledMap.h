#pragma once

#include "Graphics/TexturePainter.h"

#include <QGraphicsObject>
#include <QImage>
#include <QMap>
#include <QQuaternion>
#include <QRectF>
#include <QVector>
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
 *
 * The pyramid pictures the map at the projection's start. A cylindrical map's centre shifts
 * the tiles (the manager's x offset). A polar or azimuthal map turned from its start shows them
 * reprojected: the tiles under the part of the picture that the view shows are displayed, but
 * their items draw nothing; this item composes them into one picture and paints it
 * reprojected, redone only when the tiles shown or the view change.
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
    //! Whether the map shows its tiles reprojected (a turned polar or azimuthal map).
    bool isReprojecting() const { return turned_; }
    //! How many times the reprojected picture was made.
    int getReprojectionCount() const { return texturePainter_.getReprojectionCount(); }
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
    // The displayed tiles composed into one picture of area (scene units at the start).
    void composeTiles(const QRectF& area);

    QGraphicsView* view_ = nullptr;
    QMap<float, uint> resolutionToLevel_;
    uint level_ = 0;
    double lastLevelOfDetail_ = -1.0;
    // The settle timer: valid while settleStartMs_ >= 0.
    qint64 settleStartMs_ = -1;
    std::function<qint64()> clock_;
    TileManager* tileManager_ = nullptr;
    bool active_ = false;

    bool turned_ = false;
    TexturePainter texturePainter_;
    // The composed tiles, what they were made of, and a key that changes with the content.
    QImage mosaic_;
    QRectF mosaicArea_;
    QVector<QPair<const void*, qint64>> mosaicTiles_;
    qint64 mosaicKey_ = 0;
    // The part of the picture the view showed at the last paint, and what it was found for.
    QRectF area_;
    const Geometry::Projection* areaProjection_ = nullptr;
    QQuaternion areaOrientation_;
    QRectF areaVisible_;
    QRectF areaScene_;
};

} // namespace Graphics
} // namespace Orbiscan
