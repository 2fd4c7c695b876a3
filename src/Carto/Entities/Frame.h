#pragma once

#include "Carto/Updatable.h"
#include "Geometry/ProjectableFrame.h"

#include <CommonFrame.h>

namespace Orbiscan {
namespace Carto {

class Component;

/*!
 * A reference frame of the project, attached to a centre (a body or a component), in which a
 * satellite's main component may express its geometry. The frame hangs that component in the
 * geometrical tree according to its type: at the centre in the parent's axes (0), in the
 * centre's own axes (1), or in a local orbital frame that turns with the centre's orbit at
 * every geometry pass (2: x along the velocity; 3: x radial, the Q, S, W frame). It draws
 * nothing.
 *
 * Life: created by the factory while the project file is read, unlinked and unregistered; the
 * satellite whose main component uses it initialises it (the two local orbital types register
 * for the geometry pass) and asks it to link the component. The reader has already refused a
 * frame centred on the component it places or inside it.
 */
class Frame : public CommonFrame, public Geometry::ProjectableFrame, public Updatable
{
public:
    explicit Frame(CommonProject* project);
    ~Frame() override;

    //! Registers the local orbital types for the geometry pass; the scene is not used.
    void init(Graphics::Scene* scene, Updater* updater) override;
    //! Turns a local orbital frame with its centre's orbit; the other types stay as they are.
    void updateGeometry(const MyTime& time) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Nothing: the frame places itself when it links a component.
    void setParentTransform(Geometry::Transform* parent) override;

    /*!
     * Hangs \a component, whose geometry is expressed in this frame, into the tree; a frame
     * type outside 0 to 3 leaves it unplaced.
     * \throws MyException "Invalid frame center in %1" when the centre is missing or has no
     * centre-of-gravity frame
     */
    void linkGeometryOf(Component* component);
};

} // namespace Carto
} // namespace Orbiscan
