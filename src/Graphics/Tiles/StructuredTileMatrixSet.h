#pragma once

#include "Graphics/Tiles/TileMatrixSet.h"

#include <QVector>

namespace Orbiscan {
namespace Graphics {

class StructuredTileMatrix;
class StructuredTileMatrixSetGenerator;

/*!
 * One explicit matrix per level, ordered by descending resolution (level 0 the coarsest),
 * filled by a generator at initialize(). Owns its matrices, not the generator.
 */
class StructuredTileMatrixSet : public TileMatrixSet
{
public:
    StructuredTileMatrixSet(StructuredTileMatrixSetGenerator* generator, QObject* parent = nullptr);
    ~StructuredTileMatrixSet() override;

    uint getLevelCount() const override;
    uint getTileSize(uint level) const override;
    QPair<uint, uint> getMatrixSize(uint level) const override;
    QString getLevelName(uint level) const override;
    void initialize(QGraphicsScene* scene, Geometry::Projection* projection,
                    QMap<float, uint>& resolutionToLevel) override;
    //! (-1, -1) for a level outside the matrices.
    QPointF getTileOrigin(const QPair<uint, uint>& tile, uint level, double xOffset) const override;
    QPointF getTilePosition(const QPointF& point, uint level) const override;
    double getTileSpan(uint level) const override;

    //! Inserts a matrix keeping the order by descending resolution, before equal ones.
    void addMatrix(const QString& identifier, const QPointF& topLeftCorner, uint matrixWidth, uint matrixHeight,
                   double resolution, uint tileSize, double tileSpan);
    const StructuredTileMatrix* getMatrix(uint level) const;

private:
    QGraphicsScene* scene_ = nullptr;
    QVector<StructuredTileMatrix*> matrices_;
    StructuredTileMatrixSetGenerator* generator_;
};

} // namespace Graphics
} // namespace Orbiscan
