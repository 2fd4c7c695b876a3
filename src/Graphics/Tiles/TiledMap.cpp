/*
 * Each paint maps the widget's corners back into the item's coordinates, picks a pyramid level if
 * the zoom has changed and asks the tile manager to display the tiles there; on a turned map it
 * then composes them into one image and paints that reprojected. Paint does nothing until the
 * manager is ready, and the choice of level rests on a resolution table that is filled once the
 * item has both a scene and a ready manager. Projection changes select between the two ways of
 * drawing, while scene and visibility changes tell the manager whether the map is active.
 */
#include "Graphics/Tiles/TiledMap.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/GeoCoord.h"
#include "Geometry/Projection.h"
#include "Graphics/Tiles/TileItem.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TileMatrixSet.h"

#include <MyException.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Orbiscan {
namespace Graphics {

const qint64 TiledMap::settleTimeMs = 500;

namespace {

// Milliseconds since the first call, which starts the timer and so returns about 0. Only the
// difference between two readings means anything.
qint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

TiledMap::TiledMap(const QString& source, Geometry::Projection* projection, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , clock_(&monotonicMs)
{
    // Not shown yet: a web source fetches nothing until it is.
    tileManager_ = new TileManager(this, projection->getWidth(), source, true, false);
    // The manager may become ready before or after the item enters a scene. The slot needs both,
    // and itemChange calls it again when the scene changes, so whichever comes last fills the
    // level table.
    connect(tileManager_, SIGNAL(sigInitializationDone()), this, SLOT(slotTileManagerInitialized()));
    connect(projection, SIGNAL(sigParametersChanged()), this, SLOT(slotOnProjectionChanged()));
    setZValue(100.0);
    setFlag(ItemUsesExtendedStyleOption);
    // A centre set before the map existed places its tiles as well as a later one.
    slotOnProjectionChanged();
}

// The delete belongs in this body: the base class destructor deletes the child items still left,
// and the manager would then hold pointers to dead tile items.
TiledMap::~TiledMap()
{
    // The tiles' items are children of this item: the manager deletes them first.
    delete tileManager_;
    tileManager_ = nullptr;
}

void TiledMap::setClock(std::function<qint64()> nowMs)
{
    // An empty function selects the default clock, because paint calls clock_ without testing it
    // and an empty std::function throws when called.
    clock_ = nowMs ? std::move(nowMs) : std::function<qint64()>(&monotonicMs);
}

bool TiledMap::isValid() const
{
    return tileManager_->getTileMode() != TileManager::INVALID;
}

QRectF TiledMap::boundingRect() const
{
    return scene() ? scene()->sceneRect() : QRectF();
}

uint TiledMap::chooseLevel(QGraphicsView* view, int viewportHeight, double visibleSceneHeight) const
{
    if (!view)
        throw MyException(QStringLiteral("Must use a valid QGraphicsView"));
    if (resolutionToLevel_.isEmpty())
        return 0;
    // The largest scene size a tile pixel may have: 1000 units shown over 500 pixels are 2 per
    // pixel, so r is 3. With keys 1, 2 and 4, upperBound finds 4 and the step back gives the level
    // of 2. With keys 4 and 8 nothing lies at or below r, and the first entry, the finest level,
    // is returned.
    const float r = float(visibleSceneHeight * double(1.0f / float(viewportHeight)) * double(1.5f));
    auto it = resolutionToLevel_.upperBound(r);
    if (it == resolutionToLevel_.constBegin())
        return it.value();
    --it;
    return it.value();
}

void TiledMap::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option)
    if (!view_) {
        if (!widget)
            return;
        view_ = qobject_cast<QGraphicsView*>(widget->parentWidget());
        if (!view_)
            throw MyException(QStringLiteral("Invalid parent widget in %1")
                                  .arg(QStringLiteral("virtual void Orbiscan::Graphics::TiledMap::paint(QPainter*, "
                                                      "const QStyleOptionGraphicsItem*, QWidget*)")));
    }
    if (!tileManager_->isReady())
        return;
    // The view's transform takes item coordinates to viewport pixels; its inverse turns the
    // widget's corners into the visible area.
    const QTransform toScene = deviceTransform(view_->viewportTransform()).inverted();
    const QPointF topLeft = toScene.map(QPointF(0.0, 0.0));
    const QPointF bottomRight = toScene.map(QPointF(widget->width(), widget->height()));
    const double levelOfDetail = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    bool displayOnly = false;
    // The stored value starts at -1, which no level of detail equals, so the first paint counts as
    // a zoom change. The level is chosen only here, and panning keeps it. Each change restarts the
    // wait: after one at 1000 ms, paints up to 1500 ms show loaded tiles only, and the first one
    // later than that may load new tiles and stops the timer.
    if (!(levelOfDetail == lastLevelOfDetail_)) {
        lastLevelOfDetail_ = levelOfDetail;
        level_ = chooseLevel(view_, widget->height(), bottomRight.y() - topLeft.y());
        settleStartMs_ = clock_();
        displayOnly = true;
    } else if (settleStartMs_ >= 0) {
        if (clock_() - settleStartMs_ > settleTimeMs) {
            settleStartMs_ = -1;
            displayOnly = false;
        } else {
            displayOnly = true;
        }
    }
    if (!turned_ || !Geometry::currentProjection || !scene()) {
        tileManager_->displayTiles(topLeft, bottomRight, level_, displayOnly);
        return;
    }
    // Turned: the tiles under the part of the picture the view shows, reprojected.
    const QRectF sceneRect = scene()->sceneRect();
    const QRectF visible(topLeft, bottomRight);
    const Geometry::Projection* projection = Geometry::currentProjection;
    // Found again only when the view or the turn changed: a still view's frames repeat it.
    if (!(projection == areaProjection_ && projection->orientation() == areaOrientation_ && visible == areaVisible_ &&
          sceneRect == areaScene_)) {
        area_ = TexturePainter::startArea(*projection, visible, sceneRect);
        areaProjection_ = projection;
        areaOrientation_ = projection->orientation();
        areaVisible_ = visible;
        areaScene_ = sceneRect;
    }
    const QRectF area = area_;
    if (area.isEmpty())
        return; // the view shows nothing of the map

    tileManager_->displayTiles(area.topLeft(), area.bottomRight(), level_, displayOnly);
    composeTiles(area);
    if (!mosaic_.isNull())
        texturePainter_.paintReprojected(painter, mosaic_, mosaicKey_, mosaicArea_, sceneRect);
}

void TiledMap::composeTiles(const QRectF& area)
{
    // Coarser levels first: finer tiles lie over the parents that stand in around them.
    QList<TileItem*> items = tileManager_->getDisplayedItems().values();
    // The set yields its items in no fixed order. Breaking ties by address gives the same tiles
    // the same sequence each time, which the comparison with mosaicTiles_ needs.
    std::sort(items.begin(), items.end(), [](const TileItem* a, const TileItem* b) {
        return a->zValue() != b->zValue() ? a->zValue() < b->zValue() : a < b;
    });
    QVector<QPair<const void*, qint64>> tiles;
    tiles.reserve(items.size());
    // The pixmap's cache key is kept beside the item because an item can receive a new image while
    // staying displayed; the address alone would not show that the picture is out of date.
    for (const TileItem* item : qAsConst(items))
        tiles.append(qMakePair(static_cast<const void*>(item), item->pixmap().cacheKey()));
    if (!mosaic_.isNull() && tiles == mosaicTiles_ && area == mosaicArea_)
        return;
    // At the resolution of the level shown, within a bound that keeps the picture to a few
    // tens of megabytes.
    const TileMatrixSet* set = tileManager_->getTileMatrixSet();
    const double perUnit = set->getTileSize(level_) / set->getTileSpan(level_);
    const double longest = std::max(area.width(), area.height()) * perUnit;
    // An area of 512 by 256 units at 16 pixels per unit would be 8192 pixels long, so the scale
    // drops to 8 and the picture becomes 4096 by 2048.
    const double scale = longest > 4096.0 ? perUnit * 4096.0 / longest : perUnit;
    const QSize size(std::max(1, int(std::ceil(area.width() * scale))),
                     std::max(1, int(std::ceil(area.height() * scale))));
    QImage mosaic(size, QImage::Format_ARGB32_Premultiplied);
    mosaic.fill(Qt::transparent);
    QPainter painter(&mosaic);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform toMosaic;
    // QTransform applies the call made last first: a scene point is moved so that the area's
    // corner is at (0, 0), then scaled to pixels. The factors come from the rounded size, so the
    // area fills the image exactly.
    toMosaic.scale(size.width() / area.width(), size.height() / area.height());
    toMosaic.translate(-area.x(), -area.y());
    for (const TileItem* item : qAsConst(items)) {
        painter.setTransform(item->sceneTransform() * toMosaic);
        painter.drawPixmap(QPointF(0.0, 0.0), item->pixmap());
    }
    // Painting ends before the image is stored, so that mosaic_ can share its pixels.
    painter.end();
    mosaic_ = mosaic;
    mosaicArea_ = area;
    mosaicTiles_ = tiles;
    // The new key tells the texture painter that the picture's content has changed.
    ++mosaicKey_;
}

void TiledMap::updateActivity()
{
    const bool active = scene() && isVisible();
    // Only a real change reaches the manager. active_ starts false, matching the inactive state
    // the constructor gave the manager.
    if (active == active_)
        return;
    active_ = active;
    tileManager_->setActive(active);
}

void TiledMap::slotOnProjectionChanged()
{
    Geometry::Projection* projection = Geometry::currentProjection;
    if (!projection)
        return;
    // A turned polar or azimuthal map draws its tiles reprojected, through this item alone.
    turned_ = TexturePainter::isTurned(projection);
    tileManager_->setItemsPainted(!turned_);
    // Only a cylindrical map moves its tiles along the scene; on the others the point (0, 0)
    // goes anywhere with a turn, and the tiles keep their start places.
    double xOffset = 0.0;
    if (projection->isCylindrical()) {
        const Geometry::SceneCoord origin = projection->project(Geometry::GeoCoord(0.0, 0.0));
        // How far (0, 0) lies from the middle of the map: with a width of 360, a projected x of
        // 200 gives an offset of 20, and 180 gives none.
        xOffset = origin.x() - projection->getWidth() * 0.5;
    }
    tileManager_->setXOffset(xOffset);
}

void TiledMap::slotTileManagerInitialized()
{
    if (scene() && tileManager_->isReady())
        tileManager_->getTileMatrixSet()->initialize(scene(), Geometry::currentProjection, resolutionToLevel_);
}

QVariant TiledMap::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSceneChange) {
        if (tileManager_->getTileMode() == TileManager::INVALID && value.value<QGraphicsScene*>()) {
            qCritical().noquote() << QCoreApplication::translate("QObject",
                                                                 "Invalid tiled map. It won't be added to the scene.");
            // Deletion waits for the event loop, because the scene is still in the middle of its
            // call into this item.
            deleteLater();
        }
    } else if (change == ItemSceneHasChanged) {
        // By this notification scene() already returns the new scene, or null after removal, which
        // both calls depend on.
        slotTileManagerInitialized();
        updateActivity();
    } else if (change == ItemVisibleHasChanged) {
        updateActivity();
    }
    return QGraphicsObject::itemChange(change, value);
}

} // namespace Graphics
} // namespace Orbiscan
