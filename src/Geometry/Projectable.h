#pragma once

#include "Geometry/SceneCoord.h"

#include <QVector3D>

namespace Orbiscan {
namespace Geometry {

class Transform;

/*!
 * What an entity mixes in to hang in the geometrical tree. A point is drawn in two steps:
 * through the tree into the root frame, then through the current coordinate system and the
 * current projection into the scene.
 */
class Projectable
{
public:
    Projectable() = default;
    Projectable(const Projectable&) = delete;
    Projectable& operator=(const Projectable&) = delete;
    virtual ~Projectable();

    //! Hangs the entity under \a parent, the innermost node of its parent entity.
    virtual void setParentTransform(Transform* parent) = 0;
    //! Where the entity is drawn.
    virtual SceneCoord getScenePosition() const = 0;
    //! The entity's own node in the tree, or null when it has none.
    virtual Transform* getTransform() = 0;

    //! A point of the root frame in the scene; the altitude is dropped.
    static SceneCoord toScene(const QVector3D& point);
};

} // namespace Geometry
} // namespace Orbiscan
