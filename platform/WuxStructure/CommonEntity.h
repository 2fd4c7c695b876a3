#pragma once

#include "CommonNamedObject.h"

/*!
 * \brief A named object that stands somewhere in space: bodies, satellites, components, sensors,
 * ground stations, points of interest and clusters. Links join two entities.
 */
class CommonEntity : public CommonNamedObject
{
public:
    explicit CommonEntity(CommonProject* project);
};
