#pragma once

#include "Geometry/GeoCoord.h"
#include "Geometry/SceneCoord.h"

#include <QList>
#include <QObject>
#include <QPolygonF>
#include <QQuaternion>
#include <QRectF>
#include <QString>
#include <QVector2D>
#include <QVector>

#include <vector>

class QPainter;

namespace Orbiscan {
namespace Geometry {

/*!
 * A map projection: turns geographic points (degrees) into scene points and back, and
 * geographic paths and rings into scene polylines and polygons cut at the map's seams.
 *
 * Life: created without a parent (by the factory), with the identity orientation; its
 * name and scene size never change. Its centre moves only through setOrientation and
 * moveCentre, each of which emits sigParametersChanged once. The project keeps it until the
 * process ends, since the world scene goes on using it.
 *
 * The per-point operations (project, unproject, sceneDirection, cutSegment) never throw and
 * never allocate: a point outside the domain gives a defined value, or NaN for NaN input.
 */
class Projection : public QObject
{
    Q_OBJECT

public:
    Projection(const QString& name, double width, double height);
    ~Projection() override;

    QString getName() const { return name_; }
    double getWidth() const { return width_; }
    double getHeight() const { return height_; }
    //! The scene centre, (width / 2, height / 2).
    SceneCoord getCentre() const { return SceneCoord(width_ / 2.0, height_ / 2.0); }

    //! The map is a rectangle that wraps around in longitude.
    virtual bool isCylindrical() const;
    //! The map is a view of the celestial sphere.
    virtual bool isSpherical() const;
    virtual QString horizontalAxisName() const;
    virtual QString verticalAxisName() const;
    //! Whether the user may drag the projection centre.
    virtual bool canMoveCentre() const;
    virtual void setCanMoveCentre(bool canMove);
    //! Drags the centre from one scene point to another.
    virtual void moveCentre(const SceneCoord& from, const SceneCoord& to);
    //! Takes the orientation when the centre may move (see changeOrientation).
    virtual void setOrientation(const QQuaternion& orientation);
    virtual QQuaternion orientation() const;
    //! Degrees.
    virtual double centreLongitude() const;
    virtual SceneCoord project(const GeoCoord& geo) const = 0;
    virtual GeoCoord unproject(const SceneCoord& scene) const = 0;
    //! Unit direction from a to b as the map shows it.
    virtual QVector2D sceneDirection(const SceneCoord& a, const SceneCoord& b) const = 0;
    /*!
     * Whether the scene segment from a to b crosses a seam of the map. When it does, edgeA is
     * the crossing on a's side, edgeB the same crossing on b's side and t the fraction of the
     * segment from a at which it crosses; otherwise the outputs are untouched. Any output may
     * be null.
     */
    virtual bool cutSegment(const SceneCoord& a, const SceneCoord& b, SceneCoord* edgeA, SceneCoord* edgeB,
                            double* t) const = 0;
    /*!
     * A closed geographic ring as scene polygons. split cuts off what sticks out beyond the
     * right edge of a cylindrical map and moves it back by one width; poleSide closes a ring
     * around a pole along the top edge (1), the bottom edge (2) or where the projection
     * chooses (0). Projections without seams ignore both.
     */
    virtual QList<QPolygonF> projectPolygon(const QVector<GeoCoord>& ring, bool split, int poleSide) const = 0;
    //! An open geographic path as scene polylines, in several pieces when it crosses a seam.
    virtual QList<QPolygonF> projectPolyline(const QVector<GeoCoord>& path) const = 0;
    //! Paints the map background under the layers: solid black unless a projection says otherwise.
    virtual void paintBackground(QPainter* painter, const QRectF& rect) const;
    /*!
     * Whether the scene point lies on the map, where unproject gives the place drawn there:
     * within the scene rectangle, edges included, unless a projection draws less of it. False
     * for a point that is not finite.
     */
    virtual bool isOnMap(const SceneCoord& scene) const;

signals:
    //! The orientation or the centre changed.
    void sigParametersChanged();

protected:
    /*!
     * Checks an orientation that may come from outside (a broker command): false, with a
     * warning, for a non-finite or zero-norm quaternion; otherwise true and out holds it
     * normalised. Subclasses that accept orientations store them through this.
     */
    static bool acceptOrientation(const QQuaternion& orientation, QQuaternion* out);
    /*!
     * Room for count scene points, for the loops over paths and rings: a buffer that the thread
     * keeps from one call to the next (a fresh buffer for a long path costs more in page faults
     * than projecting it), or for more than 65,536 points own, which the caller keeps alive.
     * The thread's buffer serves one loop at a time: nothing called while it is in use may ask
     * for it again.
     */
    static SceneCoord* pointBuffer(int count, std::vector<SceneCoord>& own);
    /*!
     * Takes a new orientation when acceptOrientation does: stores it normalised, lets the map
     * refresh what depends on it (orientationChanged), then emits sigParametersChanged once.
     */
    void changeOrientation(const QQuaternion& orientation);
    //! Called by changeOrientation once orientation_ holds the new value; nothing by default.
    virtual void orientationChanged();

    QQuaternion orientation_;

private:
    const QString name_;
    const double width_;
    const double height_;
};

} // namespace Geometry
} // namespace Orbiscan
