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
    // Where a device pixel centre lies on the texture at the starting orientation (in texture
    // pixels); false outside the map.
    auto exact = [&](double i, double j, QPointF* at) {
        const QPointF scene = toScene.map(QPointF(i + 0.5, j + 0.5));
        if (!sceneRect.contains(scene))
            return false;
        const Geometry::GeoCoord geo = turnedMap->unproject(scene);
        const QPointF back = turnedMap->project(geo);
        if (!(std::abs(back.x() - scene.x()) <= tolerance && std::abs(back.y() - scene.y()) <= tolerance))
            return false;
        const QPointF p = startMap->project(geo) - sceneRect.topLeft();
        *at = QPointF(p.x() * tx, p.y() * ty);
        return true;
    };
    const QRgb* texels = reinterpret_cast<const QRgb*>(source.constBits());
    const int texelsPerLine = source.bytesPerLine() / int(sizeof(QRgb));
    const int sw = source.width(), sh = source.height();
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    auto put = [&](QRgb* line, int i, double ax, double ay) {
        const int x = int(ax), y = int(ay);
        if (x >= 0 && y >= 0 && x < sw && y < sh)
            line[i] = texels[y * texelsPerLine + x];
    };
    // The mapping is smooth inside the map: it is computed exactly on a grid of cells and
    // interpolated inside a cell whose four corners are on the map and land in the same half
    // of the texture (one disc); cells at a rim or a seam are computed pixel by pixel.
    const int cell = 8;
    const double half = source.width() / 2.0;
    auto band = [&](int first) {
        const int last = std::min(first + 16, deviceSize.height());
        const int columns = (deviceSize.width() + cell - 1) / cell + 1;
        const size_t n = size_t(columns);
        std::vector<QPointF> top(n), bottom(n);
        std::vector<char> topOk(n), bottomOk(n);
        for (int c = 0; c < columns; ++c)
            bottomOk[size_t(c)] = exact(c * cell, first, &bottom[size_t(c)]);
        for (int j0 = first; j0 < last; j0 += cell) {
            top.swap(bottom);
            topOk.swap(bottomOk);
            for (int c = 0; c < columns; ++c)
                bottomOk[size_t(c)] = exact(c * cell, j0 + cell, &bottom[size_t(c)]);
            const int j1 = std::min(j0 + cell, last);
            for (int c = 0; c + 1 < columns; ++c) {
                const int i0 = c * cell, i1 = std::min(i0 + cell, deviceSize.width());
                const QPointF& a = top[size_t(c)];
                const QPointF& b = top[size_t(c + 1)];
                const QPointF& d = bottom[size_t(c)];
                const QPointF& e = bottom[size_t(c + 1)];
                const bool onMap =
                    topOk[size_t(c)] && topOk[size_t(c + 1)] && bottomOk[size_t(c)] && bottomOk[size_t(c + 1)];
                const bool oneHalf = onMap && ((a.x() < half) == (b.x() < half)) &&
                                     ((a.x() < half) == (d.x() < half)) && ((a.x() < half) == (e.x() < half));
                for (int j = j0; j < j1; ++j) {
                    QRgb* line = reinterpret_cast<QRgb*>(outBits + j * outStride);
                    if (oneHalf) {
                        // Along the row the interpolation is linear: step it.
                        const double v = double(j - j0) / cell;
                        const QPointF left = a * (1 - v) + d * v;
                        const QPointF step = (b * (1 - v) + e * v - left) / cell;
                        double x = left.x(), y = left.y();
                        for (int i = i0; i < i1; ++i, x += step.x(), y += step.y())
                            put(line, i, x, y);
                        continue;
                    }
                    for (int i = i0; i < i1; ++i) {
                        QPointF at;
                        if (exact(i, j, &at))
                            put(line, i, at.x(), at.y());
                    }
                }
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
