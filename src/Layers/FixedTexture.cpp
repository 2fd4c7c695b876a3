/*
 * Requests its one picture with index 0 at the first update and passes the result on as
 * sigTextureLoaded.
 */
#include "Layers/FixedTexture.h"

namespace Orbiscan {
namespace Carto {

FixedTexture::FixedTexture(const QString& path)
    : path_(path)
{
}

FixedTexture::~FixedTexture() = default;

QString FixedTexture::getTexturePath(uint) const
{
    return path_;
}

void FixedTexture::setLoadedTexture(uint, const QPixmap& texture)
{
    emit sigTextureLoaded(texture);
}

void FixedTexture::slotUpdateTexture(MyTime)
{
    if (loaded_)
        return;
    // Set before the load starts, so later updates cannot request it again.
    loaded_ = true;
    loadTextureAsync(0);
}

} // namespace Carto
} // namespace Orbiscan
