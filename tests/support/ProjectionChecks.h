#pragma once

// Checks shared by the projection tests: point comparisons and the orientation contract that
// every projection keeps (a quaternion that is not a rotation is refused with a warning and
// changes nothing; an accepted one is stored normalised and announced once).

#include "Geometry/GeoCoord.h"
#include "Geometry/Projection.h"
#include "Geometry/SceneCoord.h"
#include <MathTools.h>

#include <QQuaternion>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

namespace ProjectionChecks {

inline double rad(double degrees)
{
    return degrees * PI / 180.0;
}

inline bool near(const QPointF& a, const QPointF& b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

inline QString text(const QPointF& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 12).arg(p.y(), 0, 'g', 12);
}

inline bool sameRotation(const QQuaternion& a, const QQuaternion& b, float tolerance)
{
    return std::abs(QQuaternion::dotProduct(a.normalized(), b.normalized())) > 1.0f - tolerance;
}

//! Angle in degrees between two (latitude or elevation, longitude or azimuth) points, through
//! double-precision unit vectors, so that points near a pole compare by where they are.
inline double separation(const Orbiscan::Geometry::GeoCoord& a, const Orbiscan::Geometry::GeoCoord& b)
{
    const double ax = std::cos(rad(a.x())) * std::cos(rad(a.y()));
    const double ay = std::cos(rad(a.x())) * std::sin(rad(a.y()));
    const double az = std::sin(rad(a.x()));
    const double bx = std::cos(rad(b.x())) * std::cos(rad(b.y()));
    const double by = std::cos(rad(b.x())) * std::sin(rad(b.y()));
    const double bz = std::sin(rad(b.x()));
    const double cx = ay * bz - az * by;
    const double cy = az * bx - ax * bz;
    const double cz = ax * by - ay * bx;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ax * bx + ay * by + az * bz) * 180.0 / PI;
}

//! Rows of a table with the column "orientation": quaternions that are not rotations.
inline void addRefusedOrientationRows()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("zero quaternion") << QQuaternion(0, 0, 0, 0);
    QTest::newRow("NaN scalar") << QQuaternion(nan, 0, 0, 1);
    QTest::newRow("NaN in the vector") << QQuaternion(1, 0, nan, 0);
    QTest::newRow("infinite component") << QQuaternion(1, 0, 0, inf);
    QTest::newRow("negative infinity") << QQuaternion(-inf, 0, 0, 0);
}

//! The table of checkOrientation: columns "given", "accepted", "stored".
inline void orientationData()
{
    QTest::addColumn<QQuaternion>("given");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QQuaternion>("stored");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("not a number is refused") << QQuaternion(nan, 0, 0, 1) << false << QQuaternion();
    QTest::newRow("infinite is refused") << QQuaternion(1, inf, 0, 0) << false << QQuaternion();
    QTest::newRow("zero norm is refused") << QQuaternion(0, 0, 0, 0) << false << QQuaternion();
    QTest::newRow("twice a half turn about z is normalised")
        << QQuaternion(0, 0, 0, 2) << true << QQuaternion(0, 0, 0, 1);
    QTest::newRow("a scaled quarter turn about x is normalised")
        << QQuaternion(3, 3, 0, 0) << true << QQuaternion(float(std::sqrt(0.5)), float(std::sqrt(0.5)), 0, 0);
}

//! Runs the row of orientationData on \a projection, which starts at its default orientation.
inline void checkOrientation(Orbiscan::Geometry::Projection& projection)
{
    QFETCH(QQuaternion, given);
    QFETCH(bool, accepted);
    QFETCH(QQuaternion, stored);
    const QQuaternion before = projection.orientation();
    QSignalSpy spy(&projection, &Orbiscan::Geometry::Projection::sigParametersChanged);
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a rotation")));
    projection.setOrientation(given);
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    const QQuaternion expected = accepted ? stored : before;
    const QQuaternion got = projection.orientation();
    QVERIFY2(std::abs(got.scalar() - expected.scalar()) < 1e-6f && std::abs(got.x() - expected.x()) < 1e-6f &&
                 std::abs(got.y() - expected.y()) < 1e-6f && std::abs(got.z() - expected.z()) < 1e-6f,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.scalar()).arg(got.x()).arg(got.y()).arg(got.z())));
    // The map still draws: the point of (10, 20) is a finite scene point.
    const Orbiscan::Geometry::SceneCoord s = projection.project(Orbiscan::Geometry::GeoCoord(10, 20));
    QVERIFY(std::isfinite(s.x()) && std::isfinite(s.y()));
}

} // namespace ProjectionChecks
