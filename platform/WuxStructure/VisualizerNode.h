#pragma once

#include <QList>

class CommonProjectPart;

namespace Structure {
namespace Visualizers {

class Visualizer;

/*!
 * \brief A part that holds visualizers (the project, a component). The visualizers are children
 * of the node's part, which owns them.
 */
class VisualizerNode
{
public:
    VisualizerNode() = default;
    virtual ~VisualizerNode();

    //! \brief Attaches \a visualizer to this node, which owns it from then on.
    virtual void addVisualizer(Visualizer* visualizer);
    //! \brief Detaches \a visualizer; the caller owns it again.
    virtual void removeVisualizer(Visualizer* visualizer);
    //! \brief The node's visualizers, in the order they were added.
    virtual QList<Visualizer*> getVisualizerList() const;
    //! \brief Tells the node that \a visualizer changed; nothing handles it yet (logged).
    virtual void visualizerChanged(Visualizer* visualizer);

protected:
    //! The part the visualizers hang under.
    virtual CommonProjectPart* visualizerNodePart() = 0;
    virtual const CommonProjectPart* visualizerNodePart() const = 0;
};

} // namespace Visualizers
} // namespace Structure
