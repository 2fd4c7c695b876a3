#include "Layers/GraphicTextureLayer.h"

#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/PolarProjection.h"
#include "Layers/TextureStrategy.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

#include <cmath>
#include <memory>
#include <vector>

namespace Orbiscan {
namespace Layers {

namespace {

// A texture pictures a polar or azimuthal map at its starting orientation: once the sphere is
// turned, it no longer matches the items and is drawn reprojected.
bool needsReprojection(const Geometry::Projection* projection)
{
    if (!projection || projection->isCylindrical())
        return false;
    const QString name = projection->getName();
    if (name != Geometry::PolarProjection::NAME && name != Geometry::AzimuthalProjection::NAME)
        return false;
    return !qFuzzyCompare(projection->orientation(), QQuaternion());
}

std::unique_ptr<Geometry::Projection> makeProjection(const QString& name)
{
    if (name == Geometry::PolarProjection::NAME)
        return std::unique_ptr<Geometry::Projection>(new Geometry::PolarProjection());
    if (name == Geometry::AzimuthalProjection::NAME) {
        auto* azimuthal = new Geometry::AzimuthalProjection();
        azimuthal->setCanMoveCentre(true);
        return std::unique_ptr<Geometry::Projection>(azimuthal);
    }
    return nullptr;
}

} // namespace

QImage GraphicTextureLayer::reproject(const QImage& texture, const QString& projectionName,
                                      const QQuaternion& orientation, const QRectF& sceneRect,
                                      const QTransform& sceneToDevice, const QSize& deviceSize, bool singleThreaded)
{
    QImage out(deviceSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    std::unique_ptr<Geometry::Projection> turned = makeProjection(projectionName);
    std::unique_ptr<Geometry::Projection> start = makeProjection(projectionName);
    if (!turned || texture.isNull() || deviceSize.isEmpty() || !sceneToDevice.isInvertible())
        return out;
    turned->setOrientation(orientation);
    const QImage source = texture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QTransform toScene = sceneToDevice.inverted();
    const double tx = source.width() / sceneRect.width(), ty = source.height() / sceneRect.height();
    // A scene point that does not come back from the round trip lies outside the map.
    const double tolerance = 1e-6 * sceneRect.width();
    const Geometry::Projection* turnedMap = turned.get();
    const Geometry::Projection* startMap = start.get();
    auto band = [&](int first) {
        const int last = std::min(first + 16, deviceSize.height());
        for (int j = first; j < last; ++j) {
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(j));
            for (int i = 0; i < deviceSize.width(); ++i) {
                const QPointF scene = toScene.map(QPointF(i + 0.5, j + 0.5));
                if (!sceneRect.contains(scene))
                    continue;
                const Geometry::GeoCoord geo = turnedMap->unproject(scene);
                const QPointF back = turnedMap->project(geo);
                if (!(std::abs(back.x() - scene.x()) <= tolerance && std::abs(back.y() - scene.y()) <= tolerance))
                    continue;
                const QPointF at = startMap->project(geo) - sceneRect.topLeft();
                const int x = int(at.x() * tx), y = int(at.y() * ty);
                if (x >= 0 && y >= 0 && x < source.width() && y < source.height())
                    line[i] = reinterpret_cast<const QRgb*>(source.constScanLine(y))[x];
            }
        }
    };
    std::vector<int> bands;
    for (int j = 0; j < deviceSize.height(); j += 16)
        bands.push_back(j);
    if (singleThreaded)
        std::for_each(bands.begin(), bands.end(), band);
    else
        QtConcurrent::blockingMap(bands, band);
    return out;
}

GraphicTextureLayer::GraphicTextureLayer(const QString& name, Carto::TextureStrategy* strategy)
    : name_(name)
    , strategy_(strategy)
{
    connect(strategy_, SIGNAL(sigTextureLoaded(QPixmap)), this, SLOT(slotOnTextureLoaded(QPixmap)));
}

GraphicTextureLayer::~GraphicTextureLayer()
{
    delete strategy_;
}

QString GraphicTextureLayer::getName() const
{
    return name_;
}

void GraphicTextureLayer::setVisible(bool visible)
{
    visible_ = visible;
    if (pixmapItem_)
        pixmapItem_->setVisible(visible_ && enabled_);
    else
        emit sigLayerChanged(getName());
}

void GraphicTextureLayer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    setVisible(visible_);
}

void GraphicTextureLayer::setOpacity(double opacity)
{
    opacity_ = opacity;
    if (pixmapItem_)
        pixmapItem_->setOpacity(opacity_);
    else
        emit sigLayerChanged(getName());
}

int GraphicTextureLayer::getRenderModes() const
{
    return BackgroundRenderMode | ItemRenderMode;
}

void GraphicTextureLayer::paintBackground(QPainter* painter, const QRectF& sceneRect, const QPointF& mapOriginOffset)
{
    if (texture_.isNull() || !visible_ || !enabled_ || sceneRect.width() <= 0.0)
        return;
    painter->save();
    painter->setOpacity(opacity_);
    Geometry::Projection* projection = Geometry::currentProjection;
    if (needsReprojection(projection) && painter->device()) {
        const QTransform transform = painter->deviceTransform();
        const QSize size(painter->device()->width(), painter->device()->height());
        if (reprojected_.isNull() || reprojectedOrientation_ != projection->orientation() ||
            reprojectedTransform_ != transform || reprojectedSize_ != size) {
            if (textureImage_.isNull())
                textureImage_ = texture_.toImage();
            reprojected_ =
                reproject(textureImage_, projection->getName(), projection->orientation(), sceneRect, transform, size);
            reprojectedOrientation_ = projection->orientation();
            reprojectedTransform_ = transform;
            reprojectedSize_ = size;
            ++reprojectionCount_;
        }
        painter->resetTransform();
        painter->drawImage(QPointF(0, 0), reprojected_);
        painter->restore();
        return;
    }
    const double w = texture_.width();
    const double h = texture_.height();
    const double offset = mapOriginOffset.x();
    const double c = w * offset / sceneRect.width();
    painter->drawPixmap(QRectF(offset, sceneRect.y(), sceneRect.width() - offset, sceneRect.height()), texture_,
                        QRectF(0.0, 0.0, w - c, h));
    if (!mapOriginOffset.isNull())
        painter->drawPixmap(QRectF(sceneRect.x(), sceneRect.y(), offset, sceneRect.height()), texture_,
                            QRectF(w - c, 0.0, c, h));
    painter->restore();
}

void GraphicTextureLayer::addToScene(QGraphicsScene* scene)
{
    pixmapItem_ = new QGraphicsPixmapItem();
    pixmapItem_->setZValue(100.0);
    // Shown at once even when the body hid the layer before adding it, but a layer disabled
    // (made for another projection) stays out of sight.
    pixmapItem_->setVisible(enabled_);
    pixmapItem_->setPos(0.0, 0.0);
    scene->addItem(pixmapItem_);
}

void GraphicTextureLayer::slotUpdateTexture(MyTime updateTime)
{
    strategy_->slotUpdateTexture(updateTime);
}

void GraphicTextureLayer::slotOnTextureLoaded(QPixmap texture)
{
    if (texture.isNull())
        return;
    texture_ = texture;
    textureImage_ = QImage();
    reprojected_ = QImage();
    if (pixmapItem_) {
        pixmapItem_->setPixmap(texture_);
        const QRectF rect = pixmapItem_->scene() ? pixmapItem_->scene()->sceneRect() : QRectF();
        pixmapItem_->setTransform(
            QTransform::fromScale(rect.width() / texture_.width(), rect.height() / texture_.height()));
    } else {
        emit sigLayerChanged(getName());
    }
}

} // namespace Layers
} // namespace Orbiscan
