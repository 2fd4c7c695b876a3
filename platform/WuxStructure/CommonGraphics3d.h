#pragma once

#include "CommonProjectPart.h"

//! \brief 3-D display settings of an entity; the 2-D map keeps them untouched.
class CommonGraphics3d : public CommonProjectPart
{
public:
    explicit CommonGraphics3d(CommonProject* project);
};
