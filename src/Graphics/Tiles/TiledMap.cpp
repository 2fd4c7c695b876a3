#include "Graphics/Tiles/TiledMap.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/GeoCoord.h"
#include "Geometry/Projection.h"
#include "Graphics/Tiles/TileManager.h"
#include "Graphics/Tiles/TileMatrixSet.h"

#include <MyException.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

namespace Orbiscan {
namespace Graphics {

const qint64 TiledMap::settleTimeMs = 500;

namespace {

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
    connect(tileManager_, SIGNAL(sigInitializationDone()), this, SLOT(slotTileManagerInitialized()));
    connect(projection, SIGNAL(sigParametersChanged()), this, SLOT(slotOnProjectionChanged()));
    setZValue(100.0);
    setFlag(ItemUsesExtendedStyleOption);
}

TiledMap::~TiledMap()
{
    // The tiles' items are children of this item: the manager deletes them first.
    delete tileManager_;
    tileManager_ = nullptr;
}

void TiledMap::setClock(std::function<qint64()> nowMs)
{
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
    const QTransform toScene = deviceTransform(view_->viewportTransform()).inverted();
    const QPointF topLeft = toScene.map(QPointF(0.0, 0.0));
    const QPointF bottomRight = toScene.map(QPointF(widget->width(), widget->height()));
    const double levelOfDetail = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    bool displayOnly = false;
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
    tileManager_->displayTiles(topLeft, bottomRight, level_, displayOnly);
}

void TiledMap::updateActivity()
{
    const bool active = scene() && isVisible();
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
    const Geometry::SceneCoord origin = projection->project(Geometry::GeoCoord(0.0, 0.0));
    tileManager_->setXOffset(origin.x() - projection->getWidth() * 0.5);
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
            deleteLater();
        }
    } else if (change == ItemSceneHasChanged) {
        slotTileManagerInitialized();
        updateActivity();
    } else if (change == ItemVisibleHasChanged) {
        updateActivity();
    }
    return QGraphicsObject::itemChange(change, value);
}

} // namespace Graphics
} // namespace Orbiscan
