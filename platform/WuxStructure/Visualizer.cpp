/*
 * Builds a named project object whose type code is fixed at construction.
 */
#include "Visualizer.h"

namespace Structure {
namespace Visualizers {

Visualizer::Visualizer(CommonProject* project, const VisualizerType& type)
    : CommonNamedObject(project)
    , type_(type)
{
}

} // namespace Visualizers
} // namespace Structure
