#pragma once

#include "CommonProjectPart.h"

//! \brief A 3-D model file of an entity; the 2-D map keeps it untouched.
class CommonFile3ds : public CommonProjectPart
{
public:
    explicit CommonFile3ds(CommonProject* project);
};
