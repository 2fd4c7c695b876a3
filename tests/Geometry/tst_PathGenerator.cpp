/*
 * Checks how PathGenerator turns a great-circle arc, or a curve given as a function, into a series
 * of scene points that is refined until its pieces are short enough and is split where the map has
 * a seam. The generator hands its points to a sink, which appends them to out_ with a flag that
 * marks the start of a new piece. generate() works on the current projection and coordinate
 * system, which are shared pointers: init() sets them, a test may replace them, and cleanup()
 * clears them. The objects behind them belong to the test class, except where a test uses its own
 * local ones.
 */
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/PathGenerator.h"
#include "Geometry/PolarProjection.h"
#include "Geometry/SphericalCoordSystem.h"

#include <MathTools.h>
#include <MyException.h>

#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan::Geometry;

namespace {

struct Output
{
    QPointF point;
    bool newPiece;
};

} // namespace

Q_DECLARE_METATYPE(QVector<QPointF>)

class TestPathGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void defaultsAndSetters();
    void degenerateArcs_data();
    void degenerateArcs();
    void shortArcRefinedAtOnce();
    void seamPieces_data();
    void seamPieces();
    void stepLimits_data();
    void stepLimits();
    void zeroToleranceReachesDepthLimit_data();
    void zeroToleranceReachesDepthLimit();
    void keepsStartDistance();
    void skyHorizonArc();
    void refusesWithoutSinkOrProjection();
    void otherCurveOnItsOwnProjection();

private:
    void use(Projection* projection);
    PathGenerator* makeGenerator();

    std::unique_ptr<Projection> projection_;
    std::unique_ptr<SphericalCoordSystem> sphere_;
    QVector<Output> out_;
};

void TestPathGenerator::init()
{
    out_.clear();
    // A fresh sphere and map for every data row, so a test that swaps them does not affect the
    // next one.
    sphere_.reset(new SphericalCoordSystem(6378.0, 0.0, false));
    setCurrentCoordSystem(sphere_.get());
    use(new EquirectangularProjection());
}

void TestPathGenerator::cleanup()
{
    // The shared pointers are cleared while the objects are still alive, so the next init() can
    // delete the old ones without leaving a pointer to them behind.
    setCurrentProjection(nullptr);
    setCurrentCoordSystem(nullptr);
}

void TestPathGenerator::use(Projection* projection)
{
    // Takes ownership of `projection` and deletes the one held before, so pointers to an earlier
    // map are invalid after this call.
    projection_.reset(projection);
    setCurrentProjection(projection);
}

PathGenerator* TestPathGenerator::makeGenerator()
{
    // Points land in out_ in the order in which they are emitted. The lambda holds `this`, so a
    // generator must not outlive the test object; the caller owns the returned generator.
    return new PathGenerator([this](const QPointF& p, bool newPiece) { out_.append({p, newPiece}); });
}

void TestPathGenerator::defaultsAndSetters()
{
    std::unique_ptr<PathGenerator> g(makeGenerator());
    QCOMPARE(g->getTolerance(), 0.0025);
    QCOMPARE(g->getStep(), 1.0);
    QCOMPARE(g->getMinStepCount(), 1u);
    QCOMPARE(g->getMaxDepth(), 15);
    // Negative tolerances and steps are taken by their absolute value.
    g->setTolerance(-0.01);
    QCOMPARE(g->getTolerance(), 0.01);
    g->setStep(-0.5);
    QCOMPARE(g->getStep(), 0.5);
    // The step is a fraction of the whole curve and has a lower limit of 0.0001, which also
    // catches zero. This bounds a curve at 10000 steps.
    g->setStep(0.00001);
    QCOMPARE(g->getStep(), 0.0001);
    g->setStep(0.0);
    QCOMPARE(g->getStep(), 0.0001);
    g->setMinStepCount(4);
    QCOMPARE(g->getMinStepCount(), 4u);
    g->setMaxDepth(3);
    QCOMPARE(g->getMaxDepth(), 3);
}

void TestPathGenerator::degenerateArcs_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    // Points are (latitude, longitude) in degrees. Equal ends leave no arc to draw, and between
    // antipodes infinitely many great circles fit, so no point may come out.
    QTest::newRow("a equal to b") << QPointF(10, 20) << QPointF(10, 20);
    QTest::newRow("b the antipode of a on the equator") << QPointF(0, 0) << QPointF(0, 180);
    QTest::newRow("b the antipode of a off the equator") << QPointF(30, 40) << QPointF(-30, -140);
    QTest::newRow("pole to pole") << QPointF(90, 0) << QPointF(-90, 0);
    // Values that are not finite must be caught before sampling, since they would otherwise spread
    // into every point of the arc.
    QTest::newRow("latitude not a number") << QPointF(qQNaN(), 0) << QPointF(0, 10);
    QTest::newRow("longitude not a number at the end") << QPointF(0, 0) << QPointF(0, qQNaN());
    QTest::newRow("infinite latitude") << QPointF(qInf(), 0) << QPointF(0, 10);
}

void TestPathGenerator::degenerateArcs()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    std::unique_ptr<PathGenerator> g(makeGenerator());
    g->generate(a, b, 2.0);
    QCOMPARE(out_.size(), 0);
}

void TestPathGenerator::shortArcRefinedAtOnce()
{
    // 10 degrees along the equator: one piece of 10/180 scene units, whose square (0.0031)
    // exceeds the tolerance once; its halves (0.0008) do not.
    std::unique_ptr<PathGenerator> g(makeGenerator());
    g->generate(QPointF(0, 0), QPointF(0, 10), 2.0);
    // Walking the arc in steps of 2 degrees would give six points. The expected three show that it
    // is taken as a single piece and halved once, at longitudes 0, 5 and 10.
    QCOMPARE(out_.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(std::abs(out_[i].point.x() - (1.0 + 5.0 * i / 180.0)) < 1e-6,
                 qPrintable(QString::number(out_[i].point.x())));
        QVERIFY(std::abs(out_[i].point.y() - 0.5) < 1e-9);
        QCOMPARE(out_[i].newPiece, i == 0);
    }
    // generate() converts the step from degrees to a fraction of the arc, 2 / 10 = 0.2, and leaves
    // it in the generator.
    QVERIFY(std::abs(g->getStep() - 0.2) < 1e-6);
}

void TestPathGenerator::seamPieces_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<double>("stepDegrees");
    QTest::newRow("equirectangular, east to west over the antimeridian")
        << QStringLiteral("Equirectangular") << QPointF(0, 170) << QPointF(0, -170) << 2.0;
    QTest::newRow("equirectangular, west to east over the antimeridian")
        << QStringLiteral("Equirectangular") << QPointF(20, -175) << QPointF(-10, 160) << 1.0;
    // This map is cut along the equator and not along a meridian, so a path that keeps its
    // longitude still jumps from one disc to the other.
    QTest::newRow("polar, north to south along lon 90")
        << QStringLiteral("Polar") << QPointF(30, 90) << QPointF(-20, 90) << 5.0;
}

void TestPathGenerator::seamPieces()
{
    QFETCH(QString, map);
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(double, stepDegrees);
    const bool polar = map == QStringLiteral("Polar");
    // Has to come before generate(), which looks up the current projection when it is called.
    if (polar)
        use(new PolarProjection());
    std::unique_ptr<PathGenerator> g(makeGenerator());
    g->generate(a, b, stepDegrees);
    QVERIFY(out_.size() > 3);
    QVERIFY(out_.first().newPiece);
    int seam = -1;
    for (int i = 1; i < out_.size(); ++i) {
        if (out_[i].newPiece) {
            // Fails at a second break, so that exactly one seam is accepted.
            QCOMPARE(seam, -1);
            seam = i;
        }
    }
    // The first piece needs at least two points: the start and the point on the edge.
    QVERIFY(seam > 1);
    const QPointF before = out_[seam - 1].point;
    const QPointF after = out_[seam].point;
    const QPointF start = projection_->project(a);
    const QPointF end = projection_->project(b);
    if (polar) {
        // The two rim images of one crossing, mirrored at x = 1.
        QVERIFY2(std::abs(after.x() - (2.0 - before.x())) < 1e-9, qPrintable(QString::number(after.x())));
        QCOMPARE(after.y(), before.y());
        for (int i = 0; i < out_.size(); ++i)
            QVERIFY(i < seam ? out_[i].point.x() < 1.0 : out_[i].point.x() > 1.0);
    } else {
        // One edge of the map, then the other, at the same height.
        QCOMPARE(before.x(), start.x() > 1.0 ? 2.0 : 0.0);
        // A path that starts on the right half leaves at x = 2 and comes back in at x = 0; one
        // that starts on the left half does the reverse.
        QCOMPARE(after.x(), start.x() > 1.0 ? 0.0 : 2.0);
        QVERIFY(std::abs(after.y() - before.y()) < 1e-12);
        // Both pieces stay on their side of the map.
        for (int i = 0; i < out_.size(); ++i) {
            const bool startSide = i < seam;
            // The point on the edge belongs to the piece it ends or begins, so even the points
            // next to the break must lie on the expected half.
            QVERIFY((out_[i].point.x() >= 1.0) == (startSide ? start.x() > 1.0 : end.x() > 1.0));
        }
    }
    QVERIFY(std::abs(out_.last().point.x() - end.x()) < 1e-4 && std::abs(out_.last().point.y() - end.y()) < 1e-4);
    // Every emitted piece is within the tolerance, but for the seam jump.
    for (int i = 1; i < out_.size(); ++i) {
        if (i == seam)
            continue;
        const QPointF d = out_[i].point - out_[i - 1].point;
        // The tolerance is a squared length: 0.0025 allows pieces of up to 0.05 scene units. The
        // small addition absorbs rounding.
        QVERIFY(d.x() * d.x() + d.y() * d.y() <= 0.0025 + 1e-12);
    }
}

void TestPathGenerator::stepLimits_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<double>("stepDegrees");
    QTest::addColumn<unsigned int>("minCount");
    QTest::addColumn<int>("expectedPoints");
    QTest::addColumn<double>("expectedStep");
    // With refinement switched off (a huge tolerance) the output is the start, the end of
    // every step and, where a step crosses the seam, its two edge points.
    QTest::newRow("1 degree in 4 steps, the fraction held at 1/4")
        << QPointF(0, 0) << QPointF(0, 1) << 2.0 << 4u << 5 << 0.25;
    // 0.001 / 90 is about 0.000011, below the lower limit of 0.0001. The 10000 steps give 10001
    // points, the start included.
    QTest::newRow("a step of 0.001 degree over 90 is held at 10000 steps")
        << QPointF(0, 0) << QPointF(0, 90) << 0.001 << 2u << 10001 << 0.0001;
    // A count of 20000 would ask for a step of 0.00005, so the lower limit wins over the minimum
    // count.
    QTest::newRow("a minimum count of 20000 is held at 10000 steps")
        << QPointF(0, 0) << QPointF(0, 90) << 10.0 << 20000u << 10001 << 0.0001;
    // 3 / 20 = 0.15, which takes seven steps, the last one shorter. That makes eight points, and
    // the two edge points at the seam bring it to ten.
    QTest::newRow("a minimum count of 0 counts as 1 (3 degrees over 20, 7 steps, one seam)")
        << QPointF(0, 172) << QPointF(0, -168) << 3.0 << 0u << 10 << 0.15;
    QTest::newRow("a minimum count of 1 with the same seam")
        << QPointF(0, 172) << QPointF(0, -168) << 3.0 << 1u << 10 << 0.15;
}

void TestPathGenerator::stepLimits()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(double, stepDegrees);
    QFETCH(unsigned int, minCount);
    QFETCH(int, expectedPoints);
    QFETCH(double, expectedStep);
    std::unique_ptr<PathGenerator> g(makeGenerator());
    // The map is 2 by 1, so no squared distance on it exceeds 5 and the refinement is never
    // triggered.
    g->setTolerance(100.0);
    g->setMinStepCount(minCount);
    g->generate(a, b, stepDegrees);
    QCOMPARE(out_.size(), expectedPoints);
    QVERIFY2(std::abs(g->getStep() - expectedStep) < 1e-6, qPrintable(QString::number(g->getStep(), 'g', 10)));
    // Picks out the first row by its minimum count and checks that its points are evenly spaced, a
    // quarter of a degree apart.
    if (minCount == 4u) {
        for (int k = 0; k < 5; ++k)
            QVERIFY(std::abs(out_[k].point.x() - (1.0 + 0.25 * k / 180.0)) < 1e-7);
    }
}

void TestPathGenerator::zeroToleranceReachesDepthLimit_data()
{
    QTest::addColumn<int>("maxDepth");
    QTest::newRow("depth limit 3") << 3;
    QTest::newRow("default depth limit 15") << 15;
}

void TestPathGenerator::zeroToleranceReachesDepthLimit()
{
    QFETCH(int, maxDepth);
    std::unique_ptr<PathGenerator> g(makeGenerator());
    g->setTolerance(0.0);
    g->setMaxDepth(maxDepth);
    // The step of 20 degrees is longer than the arc, so the whole arc is one step and the number
    // of points depends on the halving alone. With a tolerance of zero only the depth limit ends
    // it.
    g->generate(QPointF(0, 0), QPointF(0, 10), 20.0);
    // Halving at every level 0 .. maxDepth gives 2^(maxDepth + 1) pieces.
    const int pieces = 1 << (maxDepth + 1);
    QCOMPARE(out_.size(), pieces + 1);
    // Compares 17 evenly spread points, with an increment of 1 for 16 pieces and 4096 for 65536. A
    // new row needs a depth of at least 3, as fewer than 16 pieces would make the increment zero.
    for (int k = 0; k <= pieces; k += pieces / 16)
        QVERIFY(std::abs(out_[k].point.x() - (1.0 + 10.0 * k / pieces / 180.0)) < 1e-6);
}

void TestPathGenerator::keepsStartDistance()
{
    // Along the meridian of longitude 30 from the equator to latitude 60: every sample lies on
    // it, at latitudes that grow monotonically.
    std::unique_ptr<PathGenerator> g(makeGenerator());
    // Six steps over 60 degrees put the seven points at latitudes 0, 10, ... 60. On the map x is 1
    // + longitude / 180 and y is (90 - latitude) / 180.
    g->setMinStepCount(6);
    g->setTolerance(100.0);
    g->generate(QPointF(0, 30), QPointF(60, 30), 10.0);
    QCOMPARE(out_.size(), 7);
    for (int k = 0; k < out_.size(); ++k) {
        QVERIFY(std::abs(out_[k].point.x() - 210.0 / 180.0) < 1e-5);
        QVERIFY2(std::abs(out_[k].point.y() - (90.0 - 10.0 * k) / 180.0) < 1e-5,
                 qPrintable(QString::number(out_[k].point.y())));
    }
}

void TestPathGenerator::skyHorizonArc()
{
    // The zenith view: a reversed unit sphere under the azimuthal map with a field of 180.
    // Along the horizon from north to east every point lies at the horizon radius 0.5 / 0.501
    // of the disc, and the azimuth turns through a quarter of the disc.
    SphericalCoordSystem sky(1.0, 0.0, true);
    setCurrentCoordSystem(&sky);
    auto* zenith = new AzimuthalProjection();
    // The test object now owns the map; `zenith` stays valid because use() is not called again in
    // this test.
    use(zenith);
    std::unique_ptr<PathGenerator> g(makeGenerator());
    g->generate(QPointF(0, 0), QPointF(0, 90), 5.0);
    QVERIFY(out_.size() > 3);
    const QPointF centre(0.5, 0.5);
    const QPointF north = zenith->project(QPointF(0, 0));
    const QPointF east = zenith->project(QPointF(0, 90));
    for (int i = 0; i < out_.size(); ++i) {
        QCOMPARE(out_[i].newPiece, i == 0);
        // The disc has radius 0.5 in the scene, so the distance is doubled to express it as a
        // fraction of that radius.
        QVERIFY2(std::abs(2.0 * QLineF(centre, out_[i].point).length() - 0.5 / 0.501) < 1e-5,
                 qPrintable(QString::number(2.0 * QLineF(centre, out_[i].point).length(), 'g', 10)));
    }
    QVERIFY(std::abs(QLineF(out_.first().point, north).length()) < 1e-5);
    QVERIFY(std::abs(QLineF(out_.last().point, east).length()) < 1e-5);
    // `sky` is a local object, so the shared pointer is moved off it before it goes out of scope.
    setCurrentCoordSystem(sphere_.get());
}

void TestPathGenerator::refusesWithoutSinkOrProjection()
{
    // An empty sink is accepted by the constructor and refused when the first path is asked for.
    PathGenerator empty{PathGenerator::PointSink()};
    QVERIFY_EXCEPTION_THROWN(empty.generate(QPointF(0, 0), QPointF(0, 10), 1.0), MyException);
    std::unique_ptr<PathGenerator> g(makeGenerator());
    // The generator already exists when the projection is removed, so the check has to happen in
    // generate(). It must come before the first point is emitted, as out_ stays empty.
    setCurrentProjection(nullptr);
    QVERIFY_EXCEPTION_THROWN(g->generate(QPointF(0, 0), QPointF(0, 10), 1.0), MyException);
    QCOMPARE(out_.size(), 0);
}

void TestPathGenerator::otherCurveOnItsOwnProjection()
{
    // The equator from longitude 170 to 190, on a map that is not the current projection.
    EquirectangularProjection map;
    // Without a current projection, the result can come only from the map passed to
    // generateCurve().
    setCurrentProjection(nullptr);
    std::unique_ptr<PathGenerator> g(makeGenerator());
    g->setStep(0.1);
    g->setMinStepCount(2);
    g->generateCurve([&map](double t) { return map.project(QPointF(0.0, 170.0 + 20.0 * t)); }, &map);
    // Unlike generate(), which works out a step from degrees, generateCurve() uses the stored step
    // and leaves it unchanged.
    QCOMPARE(g->getStep(), 0.1);
    QVERIFY(out_.size() > 3);
    QVERIFY(out_.first().newPiece);
    QCOMPARE(out_.first().point, map.project(QPointF(0, 170)));
    int pieces = 0;
    for (int i = 0; i < out_.size(); ++i) {
        QCOMPARE(out_[i].point.y(), 0.5);
        if (out_[i].newPiece && i > 0) {
            ++pieces;
            // The curve runs off the right edge at longitude 180 and goes on at the left one. Its
            // end at 190 is drawn as -170, which is x = 10 / 180.
            QCOMPARE(out_[i].point.x(), 0.0);
            QCOMPARE(out_[i - 1].point.x(), 2.0);
        }
    }
    QCOMPARE(pieces, 1);
    QVERIFY(std::abs(out_.last().point.x() - 10.0 / 180.0) < 1e-9);

    PathGenerator::Curve none;
    QVERIFY_EXCEPTION_THROWN(g->generateCurve(none, &map), MyException);
    // Without a map argument the current projection is used, and there is none here.
    QVERIFY_EXCEPTION_THROWN(g->generateCurve([](double) { return QPointF(); }), MyException);
}

QTEST_MAIN(TestPathGenerator)
#include "tst_PathGenerator.moc"
