/*
 * Checks that the surface overload of toCartesian passes through the virtual full overload with
 * altitude 0, using a recording subclass, and that the global currentCoordSystem is null while no
 * test here has assigned it.
 */
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"

#include <QtTest>

using namespace Orbiscan::Geometry;

namespace {

// Records what reaches the full overload, so the surface overload can be seen going through it.
class RecordingCoordSystem : public CoordSystem
{
public:
    using CoordSystem::toCartesian;

    GeoPosition toGeographic(const QVector3D&) const override { return GeoPosition(); }
    QVector3D toCartesian(const GeoPosition& position) const override
    {
        last = position;
        // The added 100 marks the result as this override's: a surface point at altitude 0 must
        // come back with z = 100.
        return QVector3D(float(position.latitude), float(position.longitude), float(position.altitude + 100.0));
    }
    double getDistance(const GeoCoord&, const GeoCoord&) const override { return 0.0; }
    bool intersectRay(const QVector3D&, const QVector3D&, QVector3D*, double, bool) const override { return false; }
    double getEquatorialRadius() const override { return 1.0; }
    double getPolarRadius() const override { return 1.0; }

    // Mutable because the const override writes it; starting at -1 keeps the altitude check of 0
    // from passing unless a call really arrived.
    mutable GeoPosition last{-1.0, -1.0, -1.0};
};

} // namespace

class TestCoordSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void currentCoordSystemStartsNull();
    void surfacePointGoesThroughFullOverload();
};

void TestCoordSystem::currentCoordSystemStartsNull()
{
    QVERIFY(currentCoordSystem == nullptr);
}

void TestCoordSystem::surfacePointGoesThroughFullOverload()
{
    RecordingCoordSystem system;
    // Calling through the base reference exercises the overload as CoordSystem's users see it.
    const CoordSystem& base = system;
    QCOMPARE(base.toCartesian(GeoCoord(12.5, -40.0)), QVector3D(12.5f, -40.0f, 100.0f));
    QCOMPARE(system.last.latitude, 12.5);
    QCOMPARE(system.last.longitude, -40.0);
    QCOMPARE(system.last.altitude, 0.0);
}

QTEST_MAIN(TestCoordSystem)
#include "tst_CoordSystem.moc"
