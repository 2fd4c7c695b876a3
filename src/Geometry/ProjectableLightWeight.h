#pragma once

#include "Geometry/ProjectableFrame.h"

namespace Orbiscan {
namespace Geometry {

//! A frame at a fixed position under a fixed parent, such as a tracked star; its owner deletes it.
class ProjectableLightWeight : public ProjectableFrame
{
public:
    ProjectableLightWeight(Transform* parent, const QVector3D& position);
    ~ProjectableLightWeight() override;

    //! The parent is fixed at construction: does nothing.
    void setParentTransform(Transform* parent) override;
};

} // namespace Geometry
} // namespace Orbiscan
