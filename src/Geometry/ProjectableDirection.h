#pragma once

#include "Geometry/ProjectableLightWeight.h"

namespace Orbiscan {
namespace Geometry {

/*!
 * A fixed frame at infinity, such as a tracked star: its offset under the fixed parent is a
 * direction, and it is drawn where that direction points from the root's origin, wherever that
 * origin stands. Paths to the root still run through its node, so that a track can bring the
 * owners on the way to another time.
 */
class ProjectableDirection : public ProjectableLightWeight
{
public:
    ProjectableDirection(Transform* parent, const QVector3D& direction);
    ~ProjectableDirection() override;

    /*!
     * The direction turned into the root frame, in the scene.
     * \throws MyException "Unlinked transformation" when the frame is not linked to the root
     */
    SceneCoord getScenePosition() const override;
};

} // namespace Geometry
} // namespace Orbiscan
