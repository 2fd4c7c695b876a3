#pragma once

#include "CommonNamedObject.h"

/*!
 * \brief A reference frame built on a centre (a body or a component). The centre is referred
 * to, not owned.
 */
class CommonFrame : public CommonNamedObject
{
public:
    //! Frame types.
    enum FrameType_t {
        eCenterTranslation = 0, //!< the centre's position, parent axes
        eCenterBodyFixed = 1,   //!< the centre's body-fixed frame
        eLocalOrbital = 2,      //!< velocity-aligned local orbital frame (centre: a component)
        eQsw = 3                //!< radial frame Q, S, W (centre: a component)
    };

    explicit CommonFrame(CommonProject* project);

    CommonNamedObject* getCenter() const { return center_; }
    void setCenter(CommonNamedObject* center) { center_ = center; }
    int getFrameType() const { return frameType_; }
    void setFrameType(int type) { frameType_ = type; }

private:
    CommonNamedObject* center_ = nullptr;
    int frameType_ = eCenterTranslation;
};
