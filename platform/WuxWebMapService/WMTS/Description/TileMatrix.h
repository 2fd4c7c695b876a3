#pragma once

#include "WMTS/Description/IdentifiedObject.h"

#include <QVector>

namespace WMTS {
namespace Description {

/*!
 * \brief One level of a WMTS tile matrix set as its capabilities describe it.
 *
 * The parser keeps only matrices that can be drawn: a tile size of 1 to 4096 pixels, a finite
 * and positive scale denominator, at least one column and one row and a two-number corner.
 */
class TileMatrix : public IdentifiedObject
{
public:
    //! \brief The scale denominator at the standard pixel size of 0.28 mm.
    double scaleDenominator() const { return scaleDenominator_; }
    //! \brief The top-left corner of tile (0, 0), in the CRS's own axis order.
    const QVector<double>& topLeftCorner() const { return topLeftCorner_; }
    uint tileWidth() const { return tileWidth_; }
    uint tileHeight() const { return tileHeight_; }
    //! \brief Columns.
    uint matrixWidth() const { return matrixWidth_; }
    //! \brief Rows.
    uint matrixHeight() const { return matrixHeight_; }

    void setScaleDenominator(double value) { scaleDenominator_ = value; }
    void setTopLeftCorner(const QVector<double>& value) { topLeftCorner_ = value; }
    void setTileWidth(uint value) { tileWidth_ = value; }
    void setTileHeight(uint value) { tileHeight_ = value; }
    void setMatrixWidth(uint value) { matrixWidth_ = value; }
    void setMatrixHeight(uint value) { matrixHeight_ = value; }

private:
    double scaleDenominator_ = 0.0;
    QVector<double> topLeftCorner_;
    uint tileWidth_ = 0;
    uint tileHeight_ = 0;
    uint matrixWidth_ = 0;
    uint matrixHeight_ = 0;
};

} // namespace Description
} // namespace WMTS
