#pragma once

#include <QPointF>
#include <QString>

namespace Orbiscan {
namespace Graphics {

//! One level of a tile pyramid: its name, where tile (0, 0) starts, its size and resolution.
class TileMatrix
{
public:
    virtual ~TileMatrix();

    virtual QString getIdentifier() const = 0;
    //! Scene units per tile pixel.
    virtual double getResolution() const = 0;
    virtual uint getMatrixWidth() const = 0;
    virtual uint getMatrixHeight() const = 0;
    //! Scene position of the top-left corner of tile (0, 0).
    virtual QPointF getTopLeftCorner() const = 0;
    virtual uint getTileSize() const = 0;
    //! Scene units per tile.
    virtual double getTileSpan() const = 0;
};

} // namespace Graphics
} // namespace Orbiscan
