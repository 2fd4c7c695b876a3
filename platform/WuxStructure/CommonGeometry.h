#pragma once

#include <memory>

class CommonFrame;
class CommonOrientation;
class CommonPosition;

/*!
 * \brief Where a part is: its position and its orientation, optionally expressed in a frame.
 * The geometry owns its position and orientation; the frame belongs to the project.
 */
class CommonGeometry
{
public:
    CommonGeometry();
    virtual ~CommonGeometry();
    CommonGeometry(const CommonGeometry&) = delete;
    CommonGeometry& operator=(const CommonGeometry&) = delete;

    CommonPosition* getPosition() const { return position_.get(); }
    //! \brief Sets the position; the previous one is deleted.
    void setPosition(CommonPosition* position);
    CommonOrientation* getOrientation() const { return orientation_.get(); }
    //! \brief Sets the orientation; the previous one is deleted.
    void setOrientation(CommonOrientation* orientation);
    //! \brief The frame the geometry is expressed in, or null for the parent's.
    CommonFrame* getFrame() const { return frame_; }
    void setFrame(CommonFrame* frame) { frame_ = frame; }

private:
    std::unique_ptr<CommonPosition> position_;
    std::unique_ptr<CommonOrientation> orientation_;
    CommonFrame* frame_ = nullptr;
};
