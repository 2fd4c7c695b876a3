#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QString>

class QGraphicsScene;

namespace Orbiscan {
namespace Geometry {
class Projection;
}
namespace Graphics {

/*!
 * A tile pyramid described in scene coordinates: its levels, each level's tile size, matrix
 * size and name, where a tile lies and which tile covers a point.
 *
 * Sizes and names are known once the set exists; positions, indexes and resolutions need the
 * scene, which initialize() stores. A level's span is the scene size of one tile and its
 * resolution the scene size of one tile pixel; tiles are square.
 */
class TileMatrixSet : public QObject
{
    Q_OBJECT

public:
    explicit TileMatrixSet(QObject* parent = nullptr);
    ~TileMatrixSet() override;

    virtual uint getLevelCount() const = 0;
    //! Tile width and height in pixels.
    virtual uint getTileSize(uint level) const = 0;
    //! (columns, rows) of a level.
    virtual QPair<uint, uint> getMatrixSize(uint level) const = 0;
    virtual QString getLevelName(uint level) const = 0;
    /*!
     * Stores the scene, fills resolutionToLevel (key: scene units per tile pixel, as a float)
     * and emits sigInitialized().
     */
    virtual void initialize(QGraphicsScene* scene, Geometry::Projection* projection,
                            QMap<float, uint>& resolutionToLevel) = 0;
    //! Scene position of a tile's top-left corner, shifted by xOffset and wrapped at the scene width.
    virtual QPointF getTileOrigin(const QPair<uint, uint>& tile, uint level, double xOffset) const = 0;
    /*!
     * (column, row) of the tile covering a scene point; may be negative or past the matrix,
     * and is held within the int range (the least int when the point is not a number).
     */
    virtual QPair<int, int> getTileIndex(const QPointF& point, uint level) const;
    //! (columns, rows) spanned between two scene points, held within the int range as above.
    virtual QPair<int, int> getTileCount(const QPointF& p1, const QPointF& p2, uint level) const;
    /*!
     * A scene point in tiles of a level from the matrix's top-left corner: its floor is the
     * tile index. Not held within any range; not finite for a matrix without a usable span.
     */
    virtual QPointF getTilePosition(const QPointF& point, uint level) const = 0;

    //! Scene units covered by one tile of a level.
    virtual double getTileSpan(uint level) const = 0;

    /*!
     * The tile sizes in pixels a pyramid may have. Below 16 a tile holds less than the cost of
     * keeping it (a tile object, its item and its table entry); above 4096 one decoded tile
     * takes 64 MiB, a quarter of the tile budget, and web services send no larger ones.
     */
    static constexpr uint minimumTileSize = 16;
    static constexpr uint maximumTileSize = 4096;
    static bool isTileSizeUsable(uint size) { return size >= minimumTileSize && size <= maximumTileSize; }

signals:
    void sigInitialized();
};

} // namespace Graphics
} // namespace Orbiscan
