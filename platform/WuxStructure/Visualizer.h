#pragma once

#include "CommonNamedObject.h"
#include "VisualizerType.h"

namespace Structure {
namespace Visualizers {

/*!
 * \brief A drawn relation between project parts; a visualizer node (the project, a component)
 * owns its visualizers.
 */
class Visualizer : public CommonNamedObject
{
public:
    Visualizer(CommonProject* project, const VisualizerType& type);

    //! \brief The visualizer's type.
    const VisualizerType& getVisualizerType() const { return type_; }

private:
    VisualizerType type_;
};

} // namespace Visualizers
} // namespace Structure
