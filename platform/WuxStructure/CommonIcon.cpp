#include "CommonIcon.h"

#include "IconLayer.h"
#include "ShapeIconLayer.h"

#include <QPainter>

CommonIcon::CommonIcon(CommonProject* project)
    : CommonProjectPart(project)
{
}

void CommonIcon::addLayer(IconLayer* layer)
{
    adoptChild(layer);
    invalidate();
}

QList<IconLayer*> CommonIcon::getLayers() const
{
    return childrenOfType<IconLayer>();
}

QImage CommonIcon::getImage(const QSize& size) const
{
    QSize target = size;
    if (!target.isValid()) {
        target = QSize();
        for (const IconLayer* layer : getLayers())
            target = target.expandedTo(layer->getNaturalSize());
        if (target.isEmpty())
            target = QSize(16, 16);
    }
    if (target.isEmpty())
        return QImage();
    if (!cache_.isNull() && cacheSize_ == target)
        return cache_;
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        for (const IconLayer* layer : getLayers()) {
            const QSize own = layer->getNaturalSize();
            const QSize layerSize = own.isEmpty() ? target : own.boundedTo(target);
            painter.save();
            painter.translate((target.width() - layerSize.width()) / 2.0, (target.height() - layerSize.height()) / 2.0);
            layer->paint(painter, layerSize);
            painter.restore();
        }
    }
    // An image painted on keeps its paint engine, a few kilobytes beside the pixels of a small
    // icon, for as long as it lives; the copy kept has none.
    cache_ = image.copy();
    cacheSize_ = target;
    return cache_;
}

void CommonIcon::invalidate()
{
    cache_ = QImage();
    cacheSize_ = QSize();
}

QColor CommonIcon::getNiceColor() const
{
    for (const IconLayer* layer : getLayers()) {
        if (auto* shape = dynamic_cast<const ShapeIconLayer*>(layer))
            return shape->getColor();
    }
    return niceColor_.isValid() ? niceColor_ : textColor_;
}
