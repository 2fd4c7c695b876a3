#pragma once

#include "Graphics/Tiles/TileMatrix.h"

namespace Orbiscan {
namespace Graphics {

//! A tile matrix whose values are given whole (a WMTS tile matrix in scene units).
class StructuredTileMatrix : public TileMatrix
{
public:
    StructuredTileMatrix(const QString& identifier, const QPointF& topLeftCorner, uint matrixWidth, uint matrixHeight,
                         double resolution, uint tileSize, double tileSpan);
    ~StructuredTileMatrix() override;

    QString getIdentifier() const override;
    double getResolution() const override;
    uint getMatrixWidth() const override;
    uint getMatrixHeight() const override;
    QPointF getTopLeftCorner() const override;
    uint getTileSize() const override;
    double getTileSpan() const override;

private:
    QString identifier_;
    QPointF topLeftCorner_;
    uint matrixWidth_;
    uint matrixHeight_;
    double resolution_;
    uint tileSize_;
    double tileSpan_;
};

} // namespace Graphics
} // namespace Orbiscan
