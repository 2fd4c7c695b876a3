#pragma once

#include <QString>

namespace WMTS {

//! \brief The values of one WMTS GetTile request.
struct GetTileParameters
{
    QString layer;
    QString tileMatrixSet;
    QString style;
    //! \brief A MIME type ("image/png").
    QString format;
    //! \brief The tile matrix identifier.
    QString tileMatrix;
    uint column = 0;
    uint row = 0;
};

} // namespace WMTS
