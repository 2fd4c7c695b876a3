/*
 * Stores a layer's name in the named-object base and its projection name locally.
 */
#include "Layer.h"

namespace Structure {
namespace Layers {

Layer::Layer(CommonProject* project, const QString& name, const QString& projectionName)
    : CommonNamedObject(project)
    , projectionName_(projectionName)
{
    setName(name);
}

} // namespace Layers
} // namespace Structure
