#pragma once

#include "CommonPosition.h"

/*!
 * \brief A position given as latitude (deg), longitude (deg) and altitude: a position whose
 * coordinate kind starts as geographic.
 */
class CommonLatLongAlt : public CommonPosition
{
public:
    explicit CommonLatLongAlt(CommonProject* project)
        : CommonPosition(project)
    {
        setCoordinateKind(GEOGRAPHIC);
    }
};
