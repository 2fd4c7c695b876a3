/*
 * Builds a link visualizer that holds its own line style from construction on.
 */
#include "Link.h"

#include "CommonLineStyle.h"

namespace Structure {
namespace Visualizers {

Link::Link(CommonProject* project)
    : Visualizer(project, VisualizerType(VisualizerType::eLink))
{
    setLineStyle(new CommonLineStyle(project));
}

void Link::setLineStyle(CommonLineStyle* style)
{
    // Setting the current style again must not delete it.
    if (!style || style == lineStyle_)
        return;
    delete lineStyle_;
    lineStyle_ = style;
    style->setParentPart(this);
}

} // namespace Visualizers
} // namespace Structure
