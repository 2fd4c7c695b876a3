#pragma once

#include <QImage>
#include <QPointF>
#include <QQuaternion>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

class QPainter;
class QPixmap;

namespace Orbiscan {
namespace Geometry {
class Projection;
}
namespace Graphics {

/*!
 * Paints a picture of the map as the map stands now. A picture (a built-in or file texture,
 * the mosaic of a tile pyramid) shows its map with the centre where the projection starts:
 * longitude 0, the sphere not turned. A cylindrical map whose centre has moved draws it
 * shifted by the map-origin offset and wrapped round at the edges; a polar or azimuthal map
 * turned from its start draws it reprojected.
 *
 * The reprojection is the costly part (tens of milliseconds for a full-screen view): it is kept
 * and redone only when the orientation, the view transform, the device size, the picture or the
 * part of the scene it covers changes.
 */
class TexturePainter
{
public:
    //! Whether the projection is a polar or azimuthal map turned away from its starting orientation.
    static bool isTurned(const Geometry::Projection* projection);

    /*!
     * The scene offset of the map's origin under the projection's centre: where the point
     * of longitude 0 has moved, x within [0, scene width). (0, 0) for maps that do not shift.
     */
    static QPointF mapOriginOffset(const Geometry::Projection& projection, const QRectF& sceneRect);

    /*!
     * Where the part visible of a turned map lies on its picture: the rectangle of the scene,
     * at the starting orientation, that holds every place shown inside visible (scene units,
     * within sceneRect; empty when visible shows nothing of the map). Found from a grid over
     * visible, from the map's rims and from the picture's own rims where visible shows them:
     * near a rim a step on the screen is a long way on the sphere.
     */
    static QRectF startArea(const Geometry::Projection& projection, const QRectF& visible, const QRectF& sceneRect);

    /*!
     * The picture as seen through the turned map: every pixel of an image of deviceSize is
     * unprojected with the orientation (sceneToDevice maps scene to image), projected again at
     * the starting orientation and sampled from the texture, which covers textureRect of the
     * scene. A sample is kept on the picture's discs, so that no pixel of the map reads the
     * transparent corners around them. Outside the map: transparent. Row bands run on the
     * global worker pool unless singleThreaded; each call works on private copies of the
     * projection.
     */
    static QImage reproject(const QImage& texture, const QRectF& textureRect, const QString& projectionName,
                            const QQuaternion& orientation, const QRectF& sceneRect, const QTransform& sceneToDevice,
                            const QSize& deviceSize, bool singleThreaded = false);

    /*!
     * Paints texture, a picture of the whole sceneRect, through the painter, which draws in
     * scene units, as the current projection shows it now; mapOriginOffset is the offset of
     * the map's origin (mapOriginOffset()). The painter's opacity is left as it is.
     */
    void paint(QPainter* painter, const QPixmap& texture, const QRectF& sceneRect, const QPointF& mapOriginOffset);

    /*!
     * Paints texture, a picture of textureRect drawn at the starting orientation, reprojected
     * for the current projection (which must be turned: isTurned()). textureKey names the
     * picture's content: a new key is a new picture.
     */
    void paintReprojected(QPainter* painter, const QImage& texture, qint64 textureKey, const QRectF& textureRect,
                          const QRectF& sceneRect);

    //! How many times a reprojection was made (it is kept in between).
    int getReprojectionCount() const { return reprojectionCount_; }

private:
    // The picture for sampling off the GUI thread, and the pixmap it was taken from.
    QImage textureImage_;
    qint64 textureImageKey_ = 0;

    QImage reprojected_;
    qint64 reprojectedKey_ = 0;
    QRectF reprojectedRect_;
    QQuaternion reprojectedOrientation_;
    QTransform reprojectedTransform_;
    QSize reprojectedSize_;
    int reprojectionCount_ = 0;
};

} // namespace Graphics
} // namespace Orbiscan
