#pragma once

#include "Geometry/ProjectableFrame.h"

namespace Orbiscan {
namespace Geometry {

//! A bare frame at one end of a link line.
class ProjectableAnchor : public ProjectableFrame
{
public:
    ProjectableAnchor() = default;
    ~ProjectableAnchor() override;

    //! Hangs the anchor's translation under \a parent.
    void setParentTransform(Transform* parent) override;
};

} // namespace Geometry
} // namespace Orbiscan
