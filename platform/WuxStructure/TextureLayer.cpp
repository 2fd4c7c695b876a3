/*
 * Keeps a texture path exactly as given, neither resolved nor checked here, and reports the
 * eTexture code.
 */
#include "TextureLayer.h"

namespace Structure {
namespace Layers {

TextureLayer::TextureLayer(CommonProject* project, const QString& name, const QString& path)
    : Layer(project, name)
    , path_(path)
{
}

int TextureLayer::getLayerType() const
{
    return eTexture;
}

} // namespace Layers
} // namespace Structure
