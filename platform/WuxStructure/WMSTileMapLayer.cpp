/*
 * Keeps a tile service address exactly as given, without contacting it, and reports the
 * eWMSTileMap code.
 */
#include "WMSTileMapLayer.h"

namespace Structure {
namespace Layers {

WMSTileMapLayer::WMSTileMapLayer(CommonProject* project, const QString& name, const QString& url)
    : Layer(project, name)
    , url_(url)
{
}

int WMSTileMapLayer::getLayerType() const
{
    return eWMSTileMap;
}

} // namespace Layers
} // namespace Structure
