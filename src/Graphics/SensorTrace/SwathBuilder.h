#pragma once

#include <QLineF>
#include <QPolygonF>
#include <QSizeF>

class QVector2D;

namespace Orbiscan {
namespace Graphics {

/*
 * Grows one ribbon of a swath: for each footprint the two ends of its extent across the motion
 * (the cross-track edge) go one to the front and one to the back of the polygon, so that its
 * first point is the newest of one border and its last point the newest of the other.
 *
 * The left and right edges of the map are one seam. When the swath crosses it, this ribbon is
 * closed at one edge and a continuation, owned by this builder, carries it on from the other;
 * the split flag hands the next footprint to the continuation. Along the seam two builders can
 * take turns and point at each other until the next footprint; a builder never deletes a
 * continuation through a pointer that leads back to itself.
 *
 * Bounds are those of the map in force when the builder is made (a continuation takes its
 * maker's): 0 to W across, 0 to H down; W / 2 is the longest jump joined to the ribbon. On maps
 * without a motion direction (polar, azimuthal) every edge is one point and the ribbon encloses
 * no area.
 */
class SwathBuilder
{
public:
    //! On the current projection's map (2 x 1 when there is none).
    explicit SwathBuilder(const QLineF& edge);
    SwathBuilder(const QLineF& edge, const QSizeF& mapSize);
    ~SwathBuilder();

    SwathBuilder(const SwathBuilder&) = delete;
    SwathBuilder& operator=(const SwathBuilder&) = delete;

    void addFootprint(const QPolygonF& footprint, const QVector2D& direction);

    //! The footprint's first vertices of smallest and of largest extent across \a direction.
    static QLineF crossTrackEdge(const QPolygonF& footprint, const QVector2D& direction);
    //! Bends an edge that would run the short way over the top or bottom of the map onto it.
    void normaliseEdge(QLineF& edge) const;
    //! p1 to the front, p2 to the back; false (nothing added) when the ribbon is too far away.
    bool addEdge(QPointF p1, QPointF p2);
    //! The map corner next to an edge that touches the top or bottom, to the front.
    void addCorner(const QLineF& edge);
    //! Closes the ribbon where it would cross the seam; returns the crossing on the other edge.
    QLineF closeAtSeam(const QLineF& edge, const QVector2D& direction);
    //! Splits an edge that reaches past the seam between this ribbon and the continuation.
    void splitAtSeam(const QLineF& edge, const QVector2D& direction);

    const QPolygonF& polygon() const { return polygon_; }
    QSizeF mapSize() const { return QSizeF(width_, height_); }
    SwathBuilder* continuation() const { return continuation_; }
    //! Gives up the continuation without deleting it.
    SwathBuilder* takeContinuation();
    //! Deletes the present continuation (unless it is \a next) and keeps \a next.
    void setContinuation(SwathBuilder* next);
    bool isSplit() const { return split_; }
    void setSplit(bool split) { split_ = split; }
    const QLineF& lastEdge() const { return lastEdge_; }
    bool hasGap() const { return gap_; }

private:
    QPolygonF polygon_;
    SwathBuilder* continuation_ = nullptr;
    bool split_ = false;
    QLineF lastEdge_;
    bool gap_ = false;
    double width_;
    double height_;
};

} // namespace Graphics
} // namespace Orbiscan
