#pragma once

#include "Graphics/Tiles/TileMatrixSet.h"

namespace Orbiscan {
namespace Graphics {

/*!
 * A power-of-two pyramid laid over the whole scene rectangle, one tile size for every level:
 * level l has 2^l rows and ceil(2^l x width / height) columns, a tile spans height / 2^l.
 * Serves local tile directories and WMS services.
 */
class RegularTileMatrixSet : public TileMatrixSet
{
public:
    RegularTileMatrixSet(uint tileSize, uint levelCount, QObject* parent = nullptr);
    ~RegularTileMatrixSet() override;

    uint getLevelCount() const override;
    uint getTileSize(uint level) const override;
    QPair<uint, uint> getMatrixSize(uint level) const override;
    QString getLevelName(uint level) const override;
    void initialize(QGraphicsScene* scene, Geometry::Projection* projection,
                    QMap<float, uint>& resolutionToLevel) override;
    QPointF getTileOrigin(const QPair<uint, uint>& tile, uint level, double xOffset) const override;
    QPointF getTilePosition(const QPointF& point, uint level) const override;
    double getTileSpan(uint level) const override;

    //! Top-left and bottom-right scene corners of a tile, unshifted.
    QPair<QPointF, QPointF> getTileRect(const QPair<uint, uint>& tile, uint level) const;
    /*!
     * The same over a scene of \a sceneWidth by \a sceneHeight: for a web requester, which asks
     * for tiles on its own thread from a copy of the scene's size taken on the scene's.
     */
    static QPair<QPointF, QPointF> tileRectIn(const QPair<uint, uint>& tile, uint level, double sceneWidth,
                                              double sceneHeight);
    //! The projection stored by initialize().
    Geometry::Projection* getProjection() const { return projection_; }

private:
    static double spanIn(uint level, double sceneHeight);
    static QPointF originIn(const QPair<uint, uint>& tile, uint level, double xOffset, double sceneWidth,
                            double sceneHeight);
    double sceneWidth() const;
    double sceneHeight() const;

    uint tileSize_;
    uint levelCount_;
    QGraphicsScene* scene_ = nullptr;
    Geometry::Projection* projection_ = nullptr;
};

} // namespace Graphics
} // namespace Orbiscan
