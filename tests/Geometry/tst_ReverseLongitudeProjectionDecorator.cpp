/*
 * Tests the decorator that shows another projection with its longitudes reversed. Geographic
 * points change the sign of their longitude on the way into the wrapped projection and again on
 * the way back, while questions about scene points get the wrapped map's own answers. The
 * decorator owns the wrapped projection and repeats its change signal, so the tests keep a plain
 * pointer to the inner map and use it only while the decorator lives. Expected positions are
 * worked out by hand from the formulas of the equirectangular and polar maps.
 */
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/PolarProjection.h"
#include "Geometry/ProjectionFactory.h"
#include "Geometry/ReverseLongitudeProjectionDecorator.h"

#include <MathTools.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan::Geometry;

namespace {

double rad(double degrees)
{
    return degrees * PI / 180.0;
}

// Compares each axis on its own, so the tolerance is a square around b and not a distance. A NaN
// coordinate fails the comparison.
bool near(const QPointF& a, const QPointF& b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// Twelve significant digits, so that a miss near the 1e-9 tolerance still shows in the failure
// message.
QString text(const QPointF& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 12).arg(p.y(), 0, 'g', 12);
}

// The caller owns the result; most tests here pass it straight to a decorator.
Projection* makeWrapped(const QString& name)
{
    return ProjectionFactory().createProjection(name, ProjectionParameters());
}

} // namespace

class TestReverseLongitudeProjectionDecorator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromFactory();
    void mirrors_data();
    void mirrors();
    void mirrorsPathsAndRings();
    void forwardsAndAnswers_data();
    void forwardsAndAnswers();
    void relaysMoves();
    void deletesWrapped();
    void paintsSolidBlack();
};

void TestReverseLongitudeProjectionDecorator::fromFactory()
{
    ProjectionFactory factory;
    // Nothing to wrap gives nothing back, not a decorator around null.
    QVERIFY(factory.createReverseLongitudeDecorator(nullptr) == nullptr);
    QPointer<Projection> wrapped(makeWrapped(QStringLiteral("Polar")));
    const std::unique_ptr<Projection> decorator(factory.createReverseLongitudeDecorator(wrapped));
    // The decorator has no meta-object of its own and reports the base class name, as the next
    // check shows, so only dynamic_cast can tell its type.
    QVERIFY(dynamic_cast<ReverseLongitudeProjectionDecorator*>(decorator.get()));
    QCOMPARE(QString::fromLatin1(decorator->metaObject()->className()),
             QStringLiteral("Orbiscan::Geometry::Projection"));
    QVERIFY(decorator->parent() == nullptr);
    QVERIFY(!wrapped.isNull());
}

void TestReverseLongitudeProjectionDecorator::mirrors_data()
{
    QTest::addColumn<QString>("wrapped");
    QTest::addColumn<QPointF>("geo");
    QTest::addColumn<QPointF>("scene");
    // Equirectangular, centre 0: x = (180 + lon) / 180 of the negated longitude.
    QTest::newRow("equirectangular (10, 30) lands at longitude -30")
        << QStringLiteral("Equirectangular") << QPointF(10, 30) << QPointF(150.0 / 180.0, 80.0 / 180.0);
    // Latitude is kept: y = (90 - lat) / 180, here 135 / 180 = 0.75. Longitude -120 becomes 120,
    // so x = 300 / 180, about 1.667.
    QTest::newRow("equirectangular (-45, -120) lands at longitude 120")
        << QStringLiteral("Equirectangular") << QPointF(-45, -120) << QPointF(300.0 / 180.0, 135.0 / 180.0);
    // Polar, identity: (45, 90) mirrored to (45, -90) lies below the north pole.
    QTest::newRow("polar (45, 90) lands below the north pole")
        << QStringLiteral("Polar") << QPointF(45, 90) << QPointF(0.5, 0.5 + 0.5 * std::cos(rad(45)));
    // The mirrored point (-30, -90) has the unit vector (0, -cos 30, -0.5). The south disc is
    // centred at (1.5, 0.5) with radius 0.5, so the point lies 0.433 below that centre, at y of
    // about 0.933.
    QTest::newRow("polar (-30, 90) lands below the south pole")
        << QStringLiteral("Polar") << QPointF(-30, 90) << QPointF(1.5, 0.5 + 0.5 * std::cos(rad(30)));
}

void TestReverseLongitudeProjectionDecorator::mirrors()
{
    QFETCH(QString, wrapped);
    QFETCH(QPointF, geo);
    QFETCH(QPointF, scene);
    ReverseLongitudeProjectionDecorator decorator(makeWrapped(wrapped));
    const QPointF got = decorator.project(geo);
    QVERIFY2(near(got, scene, 1e-6), qPrintable(text(got)));
    // Going back must restore the original longitude and not the mirrored one. This tolerance is
    // in degrees: 1e-4 degree is about 6e-7 scene unit on the equirectangular map.
    const QPointF back = decorator.unproject(got);
    QVERIFY2(near(back, geo, 1e-4), qPrintable(text(back)));
}

void TestReverseLongitudeProjectionDecorator::mirrorsPathsAndRings()
{
    ReverseLongitudeProjectionDecorator decorator(new EquirectangularProjection());
    // Points are (latitude, longitude). Mirrored to -10, -20 and -30 they stay far from the map's
    // side edges, so the line must come back as one piece with no added points.
    const QVector<QPointF> path{{0, 10}, {0, 20}, {0, 30}};
    const QList<QPolygonF> pieces = decorator.projectPolyline(path);
    QCOMPARE(pieces.size(), 1);
    QCOMPARE(pieces[0].size(), 3);
    // x falls as longitude rises: longitude 10 gives 170 / 180, about 0.944, and 30 gives 150 /
    // 180, about 0.833.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(near(pieces[0][i], QPointF((180.0 - path[i].y()) / 180.0, 0.5), 1e-9), qPrintable(text(pieces[0][i])));

    // A ring around the north pole; mirrored it still closes along the top edge, and a
    // forced bottom cap reaches the wrapped projection.
    QVector<QPointF> ring;
    // Twelve points from 0 to 330 degrees; the first is not repeated at the end.
    for (int lon = 0; lon < 360; lon += 30)
        ring << QPointF(80, lon);
    const QList<QPolygonF> top = decorator.projectPolygon(ring, false, 0);
    QCOMPARE(top.size(), 1);
    QCOMPARE(top[0].boundingRect().top(), 0.0);
    // The same ring with another cap value is filled towards the other pole, down to y = 1,
    // instead of up to y = 0.
    const QList<QPolygonF> bottom = decorator.projectPolygon(ring, false, 2);
    QCOMPARE(bottom.size(), 1);
    QCOMPARE(bottom[0].boundingRect().bottom(), 1.0);
    // The ring's point at longitude 30 is drawn at longitude -30.
    QVERIFY(std::any_of(top[0].begin(), top[0].end(),
                        [](const QPointF& s) { return near(s, QPointF(150.0 / 180.0, 10.0 / 180.0), 1e-9); }));
}

void TestReverseLongitudeProjectionDecorator::forwardsAndAnswers_data()
{
    QTest::addColumn<QString>("wrapped");
    QTest::newRow("around an equirectangular map") << QStringLiteral("Equirectangular");
    QTest::newRow("around a polar map") << QStringLiteral("Polar");
    QTest::newRow("around an azimuthal map") << QStringLiteral("Azimuthal");
}

void TestReverseLongitudeProjectionDecorator::forwardsAndAnswers()
{
    QFETCH(QString, wrapped);
    Projection* inner = makeWrapped(wrapped);
    // The decorator takes ownership, so inner stays valid until the end of the test and must not
    // be deleted here.
    ReverseLongitudeProjectionDecorator decorator(inner);
    QCOMPARE(decorator.getName(), inner->getName());
    QCOMPARE(decorator.getWidth(), inner->getWidth());
    QCOMPARE(decorator.getHeight(), inner->getHeight());
    QCOMPARE(decorator.isCylindrical(), inner->isCylindrical());
    // These answers are the same for all three wrapped maps, so they are compared with constants
    // and not with inner.
    QVERIFY(!decorator.isSpherical());
    QCOMPARE(decorator.horizontalAxisName(), QStringLiteral("Longitude"));
    QCOMPARE(decorator.verticalAxisName(), QStringLiteral("Latitude"));
    QCOMPARE(decorator.orientation(), inner->orientation());
    QCOMPARE(decorator.canMoveCentre(), inner->canMoveCentre());
    // Not passed on: the project switches the wrapped map itself.
    decorator.setCanMoveCentre(false);
    QVERIFY(inner->canMoveCentre());
    const QPointF a(0.3, 0.4);
    const QPointF b(0.9, 0.6);
    QCOMPARE(decorator.sceneDirection(a, b), inner->sceneDirection(a, b));
    QPointF da;
    QPointF db;
    QPointF ia;
    QPointF ib;
    // Both sides start from equal values, so an output that neither call writes still matches,
    // while one written by only one of them is likely to show.
    double dt = -1;
    double it = -1;
    // Lies 0.05 inside the right edge: x = 1.95 on a map 2 wide and 0.95 on one 1 wide, so the
    // segment spans nearly the whole map.
    const QPointF far(inner->getWidth() - 0.05, 0.5);
    const QPointF rim(0.5, 0.0);
    QCOMPARE(decorator.cutSegment(QPointF(0.05, 0.5), far, &da, &db, &dt),
             inner->cutSegment(QPointF(0.05, 0.5), far, &ia, &ib, &it));
    QCOMPARE(da, ia);
    QCOMPARE(db, ib);
    QCOMPARE(dt, it);
    QCOMPARE(decorator.cutSegment(rim, a, &da, &db, &dt), inner->cutSegment(rim, a, &ia, &ib, &it));
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(0, 0, 1, 40);
    decorator.setOrientation(turn);
    QCOMPARE(decorator.orientation(), inner->orientation());
    // A quaternion and its negative describe the same turn, so the absolute dot product is
    // compared with 1, leaving room for single-precision rounding.
    QVERIFY(std::abs(QQuaternion::dotProduct(inner->orientation(), turn)) > 1.0f - 1e-6f);
    // The decorator keeps reporting 0 although the wrapped map has just been turned by 40 degrees.
    QCOMPARE(decorator.centreLongitude(), 0.0);
}

// A move through the decorator must reach the wrapped map and be signalled by both. Afterwards
// longitude -45 is expected at x = 1.5: it is mirrored to 45 and the wrapped centre adds another
// 45, which puts it 90 degrees right of the middle.
void TestReverseLongitudeProjectionDecorator::relaysMoves()
{
    auto* inner = new EquirectangularProjection();
    ReverseLongitudeProjectionDecorator decorator(inner);
    QSignalSpy outer(&decorator, &Projection::sigParametersChanged);
    QSignalSpy wrapped(inner, &Projection::sigParametersChanged);
    // A drag of a quarter map width to the right turns the wrapped centre by 45 degrees.
    decorator.moveCentre(QPointF(1.0, 0.5), QPointF(1.25, 0.5));
    QCOMPARE(wrapped.count(), 1);
    // One move, one signal: the decorator must not add a signal of its own to the one it relays.
    QCOMPARE(outer.count(), 1);
    // The drag is 0.25 scene unit long and one unit spans 180 degrees, which makes 45.
    QVERIFY(std::abs(inner->centreLongitude() - 45.0) < 1e-4);
    QCOMPARE(decorator.centreLongitude(), 0.0);
    // The decorated map follows the wrapped one: (0, -45) mirrored to (0, 45) is now at the centre.
    QVERIFY2(near(decorator.project(QPointF(0, -45)), QPointF(1.0 + 90.0 / 180.0, 0.5), 1e-4),
             qPrintable(text(decorator.project(QPointF(0, -45)))));
}

void TestReverseLongitudeProjectionDecorator::deletesWrapped()
{
    QPointer<Projection> inner(new PolarProjection());
    auto* decorator = new ReverseLongitudeProjectionDecorator(inner);
    // Attached before the delete, so that it can record the destruction of the wrapped map.
    QSignalSpy destroyed(inner.data(), &QObject::destroyed);
    delete decorator;
    QCOMPARE(destroyed.count(), 1);
    QVERIFY(inner.isNull());
}

void TestReverseLongitudeProjectionDecorator::paintsSolidBlack()
{
    // A decorated polar map paints the base background, not its discs.
    ReverseLongitudeProjectionDecorator decorator(new PolarProjection());
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        // Puts the scene of 2 by 1 onto 200 by 100 pixels, so pixel (100, 3) is scene point (1.0,
        // 0.03).
        painter.scale(100, 100);
        decorator.paintBackground(&painter, QRectF(0, 0, 2, 1));
    }
    // Both pixels lie outside the two discs, one in a corner and one in the gap between them, so
    // they would stay white if only the discs were painted.
    QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(100, 3)), QColor(Qt::black));
}

QTEST_MAIN(TestReverseLongitudeProjectionDecorator)
#include "tst_ReverseLongitudeProjectionDecorator.moc"
