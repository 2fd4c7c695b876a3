/*
 * Construction passes straight to Layer; the class adds only its fixed layer type.
 */
#include "BuiltinLayer.h"

namespace Structure {
namespace Layers {

BuiltinLayer::BuiltinLayer(CommonProject* project, const QString& name)
    : Layer(project, name)
{
}

int BuiltinLayer::getLayerType() const
{
    return eBuiltin;
}

} // namespace Layers
} // namespace Structure
