/*
 * Loading asks for the parent to be displayed meanwhile, marks the tile LOADING, then hands the
 * fetch over by signal with the tile size.
 */
#include "Graphics/Tiles/WebTile.h"

namespace Orbiscan {
namespace Graphics {

namespace {
const int webTileMetaType = qRegisterMetaType<WebTile*>("WebTile*");
}

WebTile::~WebTile() = default;

bool WebTile::isAvailable() const
{
    return true;
}

void WebTile::load(bool)
{
    Q_UNUSED(webTileMetaType)
    emit sigParentDisplayRequested(true);
    setState(LOADING);
    emit sigRequestWebLoading(this, getTileSize());
}

} // namespace Graphics
} // namespace Orbiscan
