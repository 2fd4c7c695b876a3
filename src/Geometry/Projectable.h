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
    /*!
     * Whether getScenePosition is a place on the map: false while the data of the entity, or
     * of a frame it is placed through, give no finite position or orientation. The entity is
     * then not drawn. True unless a class says otherwise.
     */
    virtual bool hasPlace() const;

    //! A point of the root frame in the scene; the altitude is dropped.
    static SceneCoord toScene(const QVector3D& point);
};

} // namespace Geometry
} // namespace Orbiscan
