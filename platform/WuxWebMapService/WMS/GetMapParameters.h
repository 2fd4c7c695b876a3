#pragma once

#include "OWS/CRSSortedBounds.h"
#include "OWS/CoordinateReferenceSystem.h"

#include <QString>

namespace WMS {

//! \brief The values of one WMS GetMap request.
struct GetMapParameters
{
    //! \brief Comma-separated layer names.
    QString layers;
    //! \brief The CRS name the URL gave.
    QString crsName;
    //! \brief Comma-separated style names; may be empty.
    QString styles;
    //! \brief A MIME type; "image/png" when empty.
    QString format;
    uint width = 0;
    uint height = 0;
    OWS::CoordinateReferenceSystem crs;
    //! \brief The box in CRS units, sorted; written in the CRS's own axis order.
    OWS::CRSSortedBounds boundingBox;
};

} // namespace WMS
