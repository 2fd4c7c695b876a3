/*
 * Geometry helpers without shared state, for directions, rotations, polygon areas and angle spans.
 * Those that return vectors or rotations do their trigonometry in double and narrow to float at
 * the end.
 */
#include "MathTools.h"

#include <cmath>

QVector3D sph2cart(const QVector3D& latLonRadius)
{
    const double lat = latLonRadius.x() * PI / 180.0;
    const double lon = latLonRadius.y() * PI / 180.0;
    const double r = latLonRadius.z();
    const double c = std::cos(lat);
    return QVector3D(static_cast<float>(r * c * std::cos(lon)), static_cast<float>(r * c * std::sin(lon)),
                     static_cast<float>(r * std::sin(lat)));
}

QQuaternion direction2quat(const QVector3D& e)
{
    // Near the pole the heading is undefined, so no rotation is applied. Otherwise z is ignored:
    // (0, 1, 5) gives 90 degrees.
    if (qFuzzyIsNull(e.x()) && qFuzzyIsNull(e.y()))
        return QQuaternion();
    const double angle = std::atan2(static_cast<double>(e.y()), static_cast<double>(e.x()));
    return QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, static_cast<float>(angle * 180.0 / PI));
}

QVector3D getPerpendicularVector(const QVector3D& v)
{
    if (v.isNull())
        return QVector3D(1.0f, 0.0f, 0.0f);
    // Cross with the axis least aligned with v, for the best conditioning.
    const float ax = std::fabs(v.x()), ay = std::fabs(v.y()), az = std::fabs(v.z());
    // For v = (0, 0, 5) the x axis is chosen, and the normalized cross product is (0, 1, 0).
    QVector3D axis;
    if (ax <= ay && ax <= az)
        axis = QVector3D(1.0f, 0.0f, 0.0f);
    else if (ay <= az)
        axis = QVector3D(0.0f, 1.0f, 0.0f);
    else
        axis = QVector3D(0.0f, 0.0f, 1.0f);
    return QVector3D::crossProduct(v, axis).normalized();
}

double polygonArea(const QPolygonF& polygon)
{
    const int n = polygon.size();
    if (n < 3)
        return 0.0;
    double twice = 0.0;
    for (int i = 0; i < n; ++i) {
        const QPointF& a = polygon[i];
        // The modulo closes the outline; a repeated first point at the end only adds a zero term.
        const QPointF& b = polygon[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    // The sum is negative for one winding direction, hence fabs.
    return std::fabs(twice) * 0.5;
}

void wrapOrderedAngles(double first, double second, double& outFirst, double& outSecond)
{
    const double turn = 2.0 * PI;
    // fmod keeps the sign of the difference: from 3 to 1 it gives -2, which becomes about 4.283
    // after adding a turn, so outSecond is about 7.283.
    double span = std::fmod(second - first, turn);
    if (span < 0.0)
        span += turn;
    if (span == 0.0 && second != first)
        span = turn;
    outFirst = first;
    outSecond = first + span;
}
