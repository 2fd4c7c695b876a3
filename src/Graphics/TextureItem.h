#pragma once

#include "Graphics/TexturePainter.h"

#include <QGraphicsPixmapItem>

namespace Orbiscan {
namespace Graphics {

/*!
 * A picture of the whole map as a scene item (a texture layer stacked above a tile map). Its
 * pixmap, scaled over the scene rectangle, pictures the map at the projection's start; it is
 * drawn as the current projection shows it at each paint: shifted and wrapped round when a
 * cylindrical map's centre has moved, reprojected on a turned polar or azimuthal map.
 */
class TextureItem : public QGraphicsPixmapItem
{
public:
    explicit TextureItem(QGraphicsItem* parent = nullptr);
    ~TextureItem() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    //! How many times the turned-map picture was reprojected (it is kept in between).
    int getReprojectionCount() const { return texturePainter_.getReprojectionCount(); }

private:
    TexturePainter texturePainter_;
};

} // namespace Graphics
} // namespace Orbiscan
