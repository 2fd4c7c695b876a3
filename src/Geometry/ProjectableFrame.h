#pragma once

#include "Geometry/Projectable.h"
#include "Geometry/Rotation.h"
#include "Geometry/Translation.h"

#include <QQuaternion>

namespace Orbiscan {
namespace Carto {
class Updatable;
}

namespace Geometry {

/*!
 * Base of the entities with a frame of their own: a position translation in the parent
 * frame and, under it, a rotation that carries the entity's axes. Both nodes live as long as
 * the entity. The entity's setParentTransform hangs the translation under its parent.
 */
class ProjectableFrame : public Projectable
{
public:
    ProjectableFrame();
    ~ProjectableFrame() override;

    //! The scene position of the frame's origin.
    SceneCoord getScenePosition() const override;
    //! The position translation.
    Transform* getTransform() override;
    //! Whether the frame's origin has a place: every node on its way to the root is placed.
    bool hasPlace() const override;

    //! Makes \a owner the owner of the frame's nodes, so that paths can bring it to a time.
    virtual void setUpdatable(Carto::Updatable* owner);
    //! Makes the rotation (\a atRotation) or the translation the root of the tree.
    virtual void setAsRoot(bool atRotation);
    //! Whether one of the frame's nodes is the root.
    virtual bool isRoot() const;

    /*!
     * The position of the frame in the parent frame. One that is not finite, or too large for
     * the tree's single precision (isPlaceable), is refused (false): the frame keeps its last
     * position and has no place until a usable one comes, so that nothing non-finite enters or
     * comes out of the tree.
     */
    bool setPosition(const QVector3D& position);
    //! The orientation of the frame's axes in the parent frame; refused as the position is.
    bool setOrientation(const QQuaternion& orientation);
    //! The node that carries the entity's own axes; paths into the entity's frame end there.
    Rotation* getRotation() { return &rotation_; }
    const Rotation* getRotation() const { return &rotation_; }

protected:
    Translation translation_;
    Rotation rotation_;
};

} // namespace Geometry
} // namespace Orbiscan
