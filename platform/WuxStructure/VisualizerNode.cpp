/*
 * Keeps visualizers as children of the part that the subclass supplies through visualizerNodePart,
 * so attaching and detaching are just changes of parent.
 */
#include "VisualizerNode.h"

#include "CommonProjectPart.h"
#include "Visualizer.h"

#include <QDebug>

namespace Structure {
namespace Visualizers {

VisualizerNode::~VisualizerNode() = default;

void VisualizerNode::addVisualizer(Visualizer* visualizer)
{
    if (visualizer)
        visualizer->setParentPart(visualizerNodePart());
}

void VisualizerNode::removeVisualizer(Visualizer* visualizer)
{
    // A visualizer that hangs under another part is left alone, so a node cannot detach what it
    // does not hold.
    if (visualizer && visualizer->getParentPart() == visualizerNodePart())
        visualizer->setParentPart(nullptr);
}

QList<Visualizer*> VisualizerNode::getVisualizerList() const
{
    return visualizerNodePart()->childrenOfType<Visualizer>();
}

void VisualizerNode::visualizerChanged(Visualizer*)
{
    qCritical("Implement me");
}

} // namespace Visualizers
} // namespace Structure
