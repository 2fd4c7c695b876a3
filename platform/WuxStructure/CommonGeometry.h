#pragma once

#include "CommonProjectPart.h"

class CommonFrame;
class CommonOrientation;
class CommonPosition;

/*!
 * \brief Where a part is: its position and its orientation, optionally expressed in a frame.
 * The geometry owns its position and orientation (child parts); the frame belongs to the project.
 */
class CommonGeometry : public CommonProjectPart
{
public:
    explicit CommonGeometry(CommonProject* project);
    ~CommonGeometry() override;

    CommonPosition* getPosition() const;
    //! \brief Sets the position; the previous one is deleted.
    void setPosition(CommonPosition* position);
    CommonOrientation* getOrientation() const;
    //! \brief Sets the orientation; the previous one is deleted.
    void setOrientation(CommonOrientation* orientation);
    //! \brief The frame the geometry is expressed in, or null for the parent's.
    CommonFrame* getFrame() const { return frame_; }
    void setFrame(CommonFrame* frame) { frame_ = frame; }

private:
    // Read at every pass of the program.
    mutable RoleCache<CommonPosition> positionCache_;
    mutable RoleCache<CommonOrientation> orientationCache_;
    enum Role_t { eRolePosition = 101, eRoleOrientation = 102 };
    CommonFrame* frame_ = nullptr;
};
