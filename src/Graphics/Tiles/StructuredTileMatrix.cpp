/*
 * Holds the values of one tile matrix as given at construction and hands them back unchanged;
 * there are no setters, so they stay fixed for the life of the object.
 */
#include "Graphics/Tiles/StructuredTileMatrix.h"

namespace Orbiscan {
namespace Graphics {

// Nothing is checked or derived here. The span is not computed from the resolution and tile size,
// so the caller must pass values that agree with each other.
StructuredTileMatrix::StructuredTileMatrix(const QString& identifier, const QPointF& topLeftCorner, uint matrixWidth,
                                           uint matrixHeight, double resolution, uint tileSize, double tileSpan)
    : identifier_(identifier)
    , topLeftCorner_(topLeftCorner)
    , matrixWidth_(matrixWidth)
    , matrixHeight_(matrixHeight)
    , resolution_(resolution)
    , tileSize_(tileSize)
    , tileSpan_(tileSpan)
{
}

StructuredTileMatrix::~StructuredTileMatrix() = default;

QString StructuredTileMatrix::getIdentifier() const
{
    return identifier_;
}

double StructuredTileMatrix::getResolution() const
{
    return resolution_;
}

uint StructuredTileMatrix::getMatrixWidth() const
{
    return matrixWidth_;
}

uint StructuredTileMatrix::getMatrixHeight() const
{
    return matrixHeight_;
}

QPointF StructuredTileMatrix::getTopLeftCorner() const
{
    return topLeftCorner_;
}

uint StructuredTileMatrix::getTileSize() const
{
    return tileSize_;
}

double StructuredTileMatrix::getTileSpan() const
{
    return tileSpan_;
}

} // namespace Graphics
} // namespace Orbiscan
