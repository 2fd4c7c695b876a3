/*
 * Feeds SwathBuilder footprints on 2 x 1 and 1 x 1 maps and compares the outlines it builds with
 * ones worked out by hand. A footprint is reduced to the edge across its motion, the edge is
 * tidied near the top or bottom of the map, and its two ends lengthen the ribbon at both ends of
 * the point list. When the swath meets the left or right side of the map, the ribbon is closed
 * there and a second builder, the continuation, carries on from the other side. The tests take
 * these steps singly first, then in sequence, since a builder's answer depends on the footprints
 * it was given before. Later tests cover gaps, motion without a direction, the default map size
 * and the freeing of linked builders.
 */
#include "Graphics/SensorTrace/SwathBuilder.h"

#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Geometry/PolarProjection.h"

#include <MathTools.h>

#include <QVector2D>
#include <QtTest>

#include <memory>

using Orbiscan::Graphics::SwathBuilder;

Q_DECLARE_METATYPE(QLineF)

namespace {

using Steps = QVector<QPair<QPolygonF, QVector2D>>;

// The order of the points is kept, and the comparisons depend on it.
QPolygonF pts(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// A footprint whose cross-track edge is the segment a-b (both vertices are its extremes).
QPolygonF across(const QPointF& a, const QPointF& b)
{
    // The middle vertex lies between the extremes, so it must not turn up in an outline: a
    // footprint from (1.8, 0.45) to (1.98, 0.47) also holds (1.89, 0.46), which no expected
    // polygon contains.
    return pts({a, (a + b) / 2, b});
}

// Mostly down the map, a little towards growing or shrinking x.
QVector2D downwards(double xSign)
{
    // An xSign of 1 or -1 tips the motion right or left, yet it stays so steep that a nearly
    // horizontal footprint edge still runs from its left end to its right end.
    return QVector2D(float(0.1 * xSign), 1.0f).normalized();
}

// Compares vertex by vertex in order, so the same outline started at another vertex or run the
// other way round counts as different. Two empty polygons are equal.
bool samePoints(const QPolygonF& a, const QPolygonF& b, double tolerance = 1e-9)
{
    // Must come first: the loop uses one index for both polygons.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (QLineF(a[i], b[i]).length() > tolerance)
            return false;
    }
    return true;
}

// Text for a failed check, since the polygon comparison itself yields only true or false. An empty
// polygon gives empty text.
QString describe(const QPolygonF& p)
{
    QStringList parts;
    for (const QPointF& v : p)
        parts << QStringLiteral("(%1, %2)").arg(v.x()).arg(v.y());
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once for each row, so the two must agree on column names
// and types.
class tst_SwathBuilder : public QObject
{
    Q_OBJECT

private slots:
    void crossTrackEdge_data();
    void crossTrackEdge();
    void normaliseEdge_data();
    void normaliseEdge();
    void ribbonWithoutSeam_data();
    void ribbonWithoutSeam();
    void splitAtSeam_data();
    void splitAtSeam();
    void closeAtSeam_data();
    void closeAtSeam();
    void crossingTheSeamBetweenFootprints_data();
    void crossingTheSeamBetweenFootprints();
    void gapsAndJumps_data();
    void gapsAndJumps();
    void ribbonStartingOffTheMap();
    void zeroDirectionGivesNoArea();
    void mapSizeComesFromTheCurrentProjection();
    void buildersTakingTurnsAreDeletedOnce();
};

void tst_SwathBuilder::crossTrackEdge_data()
{
    QTest::addColumn<QPolygonF>("footprint");
    QTest::addColumn<QVector2D>("direction");
    QTest::addColumn<QLineF>("expected");

    // Two corners tie on each side of the square, and the expected edges hold the one listed
    // first. Moving right, both (1.1, 0.5) and (1, 0.5) are lowest, and (1.1, 0.5) is expected
    // because it comes earlier.
    const QPolygonF square({{1, 0.4}, {1.1, 0.4}, {1.1, 0.5}, {1, 0.5}});
    QTest::newRow("moving right: from the lower side to the upper side")
        << square << QVector2D(1, 0) << QLineF(1.1, 0.5, 1, 0.4);
    QTest::newRow("moving down: from the left side to the right side")
        << square << QVector2D(0, 1) << QLineF(1, 0.4, 1.1, 0.4);
    QTest::newRow("one vertex") << pts({{0.3, 0.2}}) << QVector2D(1, 0) << QLineF(0.3, 0.2, 0.3, 0.2);
    // With no direction there is no across either: all corners tie, so the first one serves as
    // both ends. zeroDirectionGivesNoArea() builds on this.
    QTest::newRow("zero direction: the first vertex twice") << square << QVector2D() << QLineF(1, 0.4, 1, 0.4);
}

void tst_SwathBuilder::crossTrackEdge()
{
    QFETCH(QPolygonF, footprint);
    QFETCH(QVector2D, direction);
    QFETCH(QLineF, expected);
    // The order of the ends counts: the first end feeds one border of the ribbon and the second
    // end the other.
    QCOMPARE(SwathBuilder::crossTrackEdge(footprint, direction), expected);
}

void tst_SwathBuilder::normaliseEdge_data()
{
    QTest::addColumn<QSizeF>("map");
    QTest::addColumn<QLineF>("edge");
    QTest::addColumn<QLineF>("expected");

    const QSizeF wide(2, 1);
    QTest::newRow("inside the map: unchanged") << wide << QLineF(0.8, 0.4, 1.2, 0.6) << QLineF(0.8, 0.4, 1.2, 0.6);
    // The ends are 1.6 apart on a map 2 wide, which is what a footprint lying over the top looks
    // like once flattened. The end with the larger y, (1.8, 0.1), is kept and the other is
    // replaced by the point straight above it at y = 0.
    QTest::newRow("over the top: vertical from the lower end")
        << wide << QLineF(0.2, 0.05, 1.8, 0.1) << QLineF(1.8, 0.1, 1.8, 0);
    // The mirror case: the end with the smaller y, (1.8, 0.9), is kept and joined to y = 1.
    QTest::newRow("over the bottom: vertical from the upper end")
        << wide << QLineF(0.2, 0.95, 1.8, 0.9) << QLineF(1.8, 0.9, 1.8, 1);
    // Only 0.05 wide, so width is not what changes it. The end farther from the top stays as the
    // first end, and the nearer one keeps its x of 1.0 while its y goes from 0.02 to 0.
    QTest::newRow("short edge hugging the top: onto the top below the other end")
        << wide << QLineF(1.0, 0.02, 1.05, 0.03) << QLineF(1.05, 0.03, 1.0, 0);
    QTest::newRow("1 x 1 map, over the top") << QSizeF(1, 1) << QLineF(0.1, 0.05, 0.9, 0.1) << QLineF(0.9, 0.1, 0.9, 0);
    // An edge 0.5 wide on a map 1 wide is still taken as it stands when it lies at y = 0.5, far
    // from the top and the bottom.
    QTest::newRow("1 x 1 map, half a width across the middle: unchanged")
        << QSizeF(1, 1) << QLineF(0.25, 0.5, 0.75, 0.5) << QLineF(0.25, 0.5, 0.75, 0.5);
}

void tst_SwathBuilder::normaliseEdge()
{
    QFETCH(QSizeF, map);
    QFETCH(QLineF, edge);
    QFETCH(QLineF, expected);
    SwathBuilder builder(QLineF(), map);
    // Works in place: the fetched edge is both input and result. The map size is given to the
    // constructor, so the current projection plays no part.
    builder.normaliseEdge(edge);
    QVERIFY2(
        QLineF(edge.p1(), expected.p1()).length() < 1e-12 && QLineF(edge.p2(), expected.p2()).length() < 1e-12,
        qPrintable(QStringLiteral("(%1, %2)-(%3, %4)").arg(edge.x1()).arg(edge.y1()).arg(edge.x2()).arg(edge.y2())));
}

void tst_SwathBuilder::ribbonWithoutSeam_data()
{
    QTest::addColumn<QSizeF>("map");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QPolygonF>("expected");

    const QVector2D right(1, 0);
    // Moving right, an edge runs from larger y to smaller y. Each first end goes to the front of
    // the list and each second end to the back, so the newest footprint, at x = 0.6, supplies both
    // the first and the last point and the oldest sits in the middle.
    QTest::newRow("three footprints: first ends reversed, then second ends")
        << QSizeF(2, 1)
        << Steps{{across({0.5, 0.4}, {0.5, 0.6}), right},
                 {across({0.55, 0.41}, {0.55, 0.61}), right},
                 {across({0.6, 0.42}, {0.6, 0.62}), right}}
        << pts({{0.6, 0.62}, {0.55, 0.61}, {0.5, 0.6}, {0.5, 0.4}, {0.55, 0.41}, {0.6, 0.42}});
    // The third edge runs from (0.55, 0.5), inside the ribbon, to (0.7, 0.5), outside it. Neither
    // end is added, so one covered end is enough to leave the outline alone.
    QTest::newRow("an end inside the ribbon adds nothing") << QSizeF(2, 1)
                                                           << Steps{{across({0.5, 0.4}, {0.5, 0.6}), right},
                                                                    {across({0.6, 0.4}, {0.6, 0.6}), right},
                                                                    {across({0.55, 0.5}, {0.7, 0.5}), QVector2D(0, 1)}}
                                                           << pts({{0.6, 0.6}, {0.5, 0.6}, {0.5, 0.4}, {0.6, 0.4}});
    // Moving left turns the edge round, so it arrives as (0.55, 0.4) to (0.55, 0.6). Added as it
    // is, it would join (0.5, 0.6) to (0.55, 0.4) and the outline would cross itself like a bow
    // tie.
    QTest::newRow("edge given the other way round: ends swapped so the borders do not cross")
        << QSizeF(2, 1)
        << Steps{{across({0.5, 0.4}, {0.5, 0.6}), right}, {across({0.55, 0.6}, {0.55, 0.4}), QVector2D(-1, 0)}}
        << pts({{0.55, 0.6}, {0.5, 0.6}, {0.5, 0.4}, {0.55, 0.4}});
    QTest::newRow("1 x 1 map, same ribbon at half the width")
        << QSizeF(1, 1)
        << Steps{{across({0.25, 0.4}, {0.25, 0.6}), right},
                 {across({0.275, 0.41}, {0.275, 0.61}), right},
                 {across({0.3, 0.42}, {0.3, 0.62}), right}}
        << pts({{0.3, 0.62}, {0.275, 0.61}, {0.25, 0.6}, {0.25, 0.4}, {0.275, 0.41}, {0.3, 0.42}});
}

void tst_SwathBuilder::ribbonWithoutSeam()
{
    QFETCH(QSizeF, map);
    QFETCH(Steps, steps);
    QFETCH(QPolygonF, expected);
    SwathBuilder builder(QLineF(), map);
    // Order matters: each footprint is joined to the ribbon left by the ones before it.
    for (const auto& step : steps)
        builder.addFootprint(step.first, step.second);
    QVERIFY2(samePoints(builder.polygon(), expected), qPrintable(describe(builder.polygon())));
    // These footprints stay well inside the map and close together, so nothing may start a second
    // builder or mark a gap.
    QVERIFY(!builder.continuation());
    QVERIFY(!builder.isSplit());
    QVERIFY(!builder.hasGap());
}

void tst_SwathBuilder::splitAtSeam_data()
{
    QTest::addColumn<QSizeF>("map");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QPolygonF>("ribbon");
    QTest::addColumn<QPolygonF>("continuation");

    // The second edge, (1.9, 0.5) to (2.1, 0.52), meets x = 2 halfway, at y = 0.51. The ribbon
    // takes (1.9, 0.5) and (2.0, 0.51). The rest is moved left by the map width, so 2.1 becomes
    // 0.1 and the cut becomes (0.0, 0.51).
    QTest::newRow("moving right: the ribbon keeps up to x = 2, the continuation takes 0 to 0.1")
        << QSizeF(2, 1)
        << Steps{{across({1.8, 0.45}, {1.98, 0.47}), downwards(1)}, {across({1.9, 0.5}, {2.1, 0.52}), downwards(1)}}
        << pts({{1.9, 0.5}, {1.8, 0.45}, {1.98, 0.47}, {2.0, 0.51}}) << pts({{0.1, 0.52}, {0.0, 0.51}});
    QTest::newRow("1 x 1 map: cut at x = 1")
        << QSizeF(1, 1)
        << Steps{{across({0.9, 0.45}, {0.99, 0.47}), downwards(1)}, {across({0.95, 0.5}, {1.05, 0.52}), downwards(1)}}
        << pts({{0.95, 0.5}, {0.9, 0.45}, {0.99, 0.47}, {1.0, 0.51}}) << pts({{0.05, 0.52}, {0.0, 0.51}});
    // Here the part beyond the map is the left one: -0.1 plus the width of 2 gives 1.9, and the
    // cut at x = 0 reappears at x = 2.
    QTest::newRow("moving left: the ribbon keeps from x = 0, the continuation takes 1.9 to 2")
        << QSizeF(2, 1)
        << Steps{{across({0.02, 0.45}, {0.2, 0.47}), downwards(-1)}, {across({-0.1, 0.5}, {0.1, 0.52}), downwards(-1)}}
        << pts({{0.0, 0.51}, {0.02, 0.45}, {0.2, 0.47}, {0.1, 0.52}}) << pts({{1.9, 0.5}, {2.0, 0.51}});
    // The edge meets x = 2 at y = 0.075, and its outer end touches the top at y = 0. The corner
    // (0, 0) is put between the cut and (0.1, 0), which gives the continuation a triangle where
    // two points alone would enclose nothing.
    QTest::newRow("moving right past x = 2 at the top: the continuation starts in the top left corner")
        << QSizeF(2, 1)
        << Steps{{across({1.8, 0.3}, {1.98, 0.1}), QVector2D(1, 1).normalized()},
                 {across({1.9, 0.15}, {2.1, 0.0}), QVector2D(1, 1).normalized()}}
        << pts({{1.9, 0.15}, {1.8, 0.3}, {1.98, 0.1}, {2.0, 0.075}}) << pts({{0.0, 0.075}, {0.0, 0.0}, {0.1, 0.0}});
}

void tst_SwathBuilder::splitAtSeam()
{
    QFETCH(QSizeF, map);
    QFETCH(Steps, steps);
    QFETCH(QPolygonF, ribbon);
    QFETCH(QPolygonF, continuation);
    SwathBuilder builder(QLineF(), map);
    for (const auto& step : steps)
        builder.addFootprint(step.first, step.second);
    QVERIFY2(samePoints(builder.polygon(), ribbon, 1e-6), qPrintable(describe(builder.polygon())));
    // QVERIFY leaves the test on failure, so the continuation is not used below when there is
    // none.
    QVERIFY(builder.continuation());
    QVERIFY2(samePoints(builder.continuation()->polygon(), continuation, 1e-6),
             qPrintable(describe(builder.continuation()->polygon())));
    // A footprint cut in two serves both builders, and isSplit() stays false although a
    // continuation exists. A jump over the seam between footprints sets it, as
    // crossingTheSeamBetweenFootprints() checks.
    QVERIFY(!builder.isSplit());
}

void tst_SwathBuilder::closeAtSeam_data()
{
    QTest::addColumn<QSizeF>("map");
    QTest::addColumn<QLineF>("ribbonEdge");
    QTest::addColumn<QLineF>("edge");
    QTest::addColumn<QVector2D>("direction");
    QTest::addColumn<QLineF>("expected");
    QTest::addColumn<QPolygonF>("polygon");

    // Going left from x = 0.1, the edge at 1.9 counts as -0.1. Both borders therefore reach x = 0
    // halfway, at y = 0.4 and 0.6, and those two points close the ribbon. The returned edge is the
    // same cut seen from the other side, at x = 2.
    QTest::newRow("moving left: closed at x = 0, goes on from x = 2")
        << QSizeF(2, 1) << QLineF(0.1, 0.4, 0.1, 0.6) << QLineF(1.9, 0.4, 1.9, 0.6) << QVector2D(-1, 0)
        << QLineF(2, 0.4, 2, 0.6) << pts({{0, 0.4}, {0.1, 0.4}, {0.1, 0.6}, {0, 0.6}});
    QTest::newRow("moving right: closed at x = 2, goes on from x = 0")
        << QSizeF(2, 1) << QLineF(1.9, 0.4, 1.9, 0.6) << QLineF(0.1, 0.4, 0.1, 0.6) << QVector2D(1, 0)
        << QLineF(0, 0.4, 0, 0.6) << pts({{2, 0.4}, {1.9, 0.4}, {1.9, 0.6}, {2, 0.6}});
    QTest::newRow("1 x 1 map, moving right: closed at x = 1, goes on from x = 0")
        << QSizeF(1, 1) << QLineF(0.95, 0.4, 0.95, 0.6) << QLineF(0.05, 0.4, 0.05, 0.6) << QVector2D(1, 0)
        << QLineF(0, 0.4, 0, 0.6) << pts({{1, 0.4}, {0.95, 0.4}, {0.95, 0.6}, {1, 0.6}});
    // The two edges lie on either side of the seam, but the motion is leftwards, away from x = 2.
    // Direction decides, not distance alone.
    QTest::newRow("moving away from the seam: unchanged, nothing added")
        << QSizeF(2, 1) << QLineF(1.9, 0.4, 1.9, 0.6) << QLineF(0.1, 0.4, 0.1, 0.6) << QVector2D(-1, 0)
        << QLineF(0.1, 0.4, 0.1, 0.6) << pts({{1.9, 0.4}, {1.9, 0.6}});
    QTest::newRow("empty ribbon: unchanged, nothing added")
        << QSizeF(2, 1) << QLineF() << QLineF(0.1, 0.4, 0.1, 0.6) << QVector2D(1, 0) << QLineF(0.1, 0.4, 0.1, 0.6)
        << QPolygonF();
    // The edges at x = 0.1 and x = 2.1 are one map width apart and so name the same place. No
    // sideways path is left between them to cut.
    QTest::newRow("side along the seam: unchanged, nothing added")
        << QSizeF(2, 1) << QLineF(0.1, 0.3, 0.1, 0.5) << QLineF(2.1, 0.2, 2.1, 0.6) << QVector2D(1, 0)
        << QLineF(2.1, 0.2, 2.1, 0.6) << pts({{0.1, 0.3}, {0.1, 0.5}});
}

void tst_SwathBuilder::closeAtSeam()
{
    QFETCH(QSizeF, map);
    QFETCH(QLineF, ribbonEdge);
    QFETCH(QLineF, edge);
    QFETCH(QVector2D, direction);
    QFETCH(QLineF, expected);
    QFETCH(QPolygonF, polygon);
    // The ribbon starts from a ready edge, so its outline is just that edge's two ends until the
    // call below. A null edge starts an empty ribbon.
    SwathBuilder builder(ribbonEdge, map);
    // Two results come from one call: the ribbon gains its closing points, and the return value is
    // the edge from which the swath goes on. No continuation is made here.
    const QLineF result = builder.closeAtSeam(edge, direction);
    QVERIFY2(
        QLineF(result.p1(), expected.p1()).length() < 1e-9 && QLineF(result.p2(), expected.p2()).length() < 1e-9,
        qPrintable(
            QStringLiteral("(%1, %2)-(%3, %4)").arg(result.x1()).arg(result.y1()).arg(result.x2()).arg(result.y2())));
    QVERIFY2(samePoints(builder.polygon(), polygon), qPrintable(describe(builder.polygon())));
}

void tst_SwathBuilder::crossingTheSeamBetweenFootprints_data()
{
    QTest::addColumn<QSizeF>("map");
    QTest::addColumn<double>("xSign");

    QTest::newRow("2 x 1 map, moving right") << QSizeF(2, 1) << 1.0;
    QTest::newRow("2 x 1 map, moving left") << QSizeF(2, 1) << -1.0;
    QTest::newRow("1 x 1 map, moving right") << QSizeF(1, 1) << 1.0;
}

// A swath whose footprints jump over the seam between two updates: the ribbon ends at the edge
// and the continuation goes on from the other edge, footprint after footprint.
void tst_SwathBuilder::crossingTheSeamBetweenFootprints()
{
    QFETCH(QSizeF, map);
    QFETCH(double, xSign);
    const double w = map.width();
    const QVector2D d(float(xSign), 0.0f);
    // Positions along the motion, in units of the map width, before and after the seam.
    const QVector<double> along = {0.9, 0.95, 1.02, 1.06, 1.1};
    // Turns a distance travelled into a place on the map, starting again at each full width and
    // mirrored for leftward motion. On the 2 x 1 map 1.02 gives x = 0.04 moving right and 1.96
    // moving left.
    auto at = [&](double u) {
        double x = std::fmod(u * w, w);
        if (xSign < 0)
            x = w - x;
        return across({x, 0.4}, {x, 0.6});
    };
    SwathBuilder builder(QLineF(), map);
    builder.addFootprint(at(along[0]), d);
    builder.addFootprint(at(along[1]), d);
    builder.addFootprint(at(along[2]), d);
    // The third footprint lies wholly past the seam, so this builder has handed the swath over.
    // The caller must give later footprints to the continuation.
    QVERIFY(builder.isSplit());
    QVERIFY(builder.continuation());
    const double seam = xSign > 0 ? w : 0.0;
    int onSeam = 0;
    for (const QPointF& p : builder.polygon())
        onSeam += qAbs(p.x() - seam) < 1e-9;
    // One point for each border: with fewer the ribbon would stop short of the map's side.
    QCOMPARE(onSeam, 2);

    // Borrowed: the first builder owns its continuation and has to outlive this pointer.
    SwathBuilder* next = builder.continuation();
    next->addFootprint(at(along[3]), d);
    next->addFootprint(at(along[4]), d);
    QVERIFY(!next->isSplit());
    const QRectF r = next->polygon().boundingRect();
    QCOMPARE(r.height(), 0.2);
    // The width runs from the seam at 1.0 to the last footprint at 1.1. Had the continuation begun
    // at its first footprint, 1.02, it would be 0.08 of the map width and leave a strip uncovered.
    QVERIFY2(qAbs(r.width() - 0.1 * w) < 1e-9, qPrintable(describe(next->polygon())));
    QVERIFY(xSign > 0 ? qAbs(r.left()) < 1e-9 : qAbs(r.right() - w) < 1e-9);
}

void tst_SwathBuilder::gapsAndJumps_data()
{
    QTest::addColumn<QVector2D>("direction");
    QTest::addColumn<QPolygonF>("second");
    QTest::addColumn<bool>("gap");
    QTest::addColumn<bool>("split");

    const QVector2D down(0, 1);
    QTest::newRow("edge longer than the map width: gap") << down << across({-0.3, 0.55}, {2.3, 0.55}) << true << false;
    QTest::newRow("wholly left of 0: gap") << down << across({-0.3, 0.55}, {-0.1, 0.55}) << true << false;
    QTest::newRow("wholly right of 2: gap") << down << across({2.1, 0.55}, {2.3, 0.55}) << true << false;
    // The ribbon stands at x = 0.3, so x = 1.5 is 1.2 away, more than half the map width. Joining
    // them would paint a band over ground that was not seen.
    QTest::newRow("ends more than 1 from the ribbon's: a new polygon through a continuation")
        << QVector2D(1, 0) << across({1.5, 0.4}, {1.5, 0.6}) << false << true;
    QTest::newRow("empty footprint: nothing") << down << QPolygonF() << false << false;
}

void tst_SwathBuilder::gapsAndJumps()
{
    QFETCH(QVector2D, direction);
    QFETCH(QPolygonF, second);
    QFETCH(bool, gap);
    QFETCH(bool, split);
    // Across the motion: a horizontal edge moving down, a vertical one moving right.
    const bool down = direction.x() == 0;
    const QPolygonF first = down ? across({0.4, 0.5}, {0.6, 0.5}) : across({0.3, 0.4}, {0.3, 0.6});
    SwathBuilder builder(QLineF(), QSizeF(2, 1));
    builder.addFootprint(first, direction);
    // Taken before the second footprint, since in all the rows that footprint must leave the
    // ribbon as it was.
    const QPolygonF before = builder.polygon();
    builder.addFootprint(second, direction);
    QCOMPARE(builder.hasGap(), gap);
    QCOMPARE(builder.isSplit(), split);
    QCOMPARE(builder.polygon(), before);
    if (split) {
        QVERIFY(builder.continuation());
        // The continuation holds the new footprint's own edge and nothing from the ribbon at x =
        // 0.3. Its first point has the larger y because the motion is to the right.
        QCOMPARE(builder.continuation()->polygon(), pts({{1.5, 0.6}, {1.5, 0.4}}));
    }
    if (gap) {
        // The footprint after the gap starts a continuation of its own.
        builder.addFootprint(across({0.45, 0.6}, {0.65, 0.6}), direction);
        QVERIFY(builder.isSplit());
        QVERIFY(builder.continuation());
        QVERIFY(!builder.continuation()->polygon().isEmpty());
    }
}

// A section whose first footprint lies wholly off the map: the next one, back on it, starts a
// continuation from its own edge, since there is no ribbon yet to close at the seam.
void tst_SwathBuilder::ribbonStartingOffTheMap()
{
    SwathBuilder builder(QLineF(), QSizeF(2, 1));
    builder.addFootprint(across({2.1, 0.55}, {2.3, 0.55}), QVector2D(0, 1));
    QVERIFY(builder.hasGap());
    QVERIFY(builder.polygon().isEmpty());
    builder.addFootprint(across({1.8, 0.6}, {1.95, 0.6}), QVector2D(0, 1));
    QVERIFY(builder.isSplit());
    // The builder that met the gap stays empty: the footprint goes to the continuation alone, not
    // to both.
    QVERIFY(builder.polygon().isEmpty());
    QVERIFY(builder.continuation());
    QCOMPARE(builder.continuation()->polygon(), pts({{1.8, 0.6}, {1.95, 0.6}}));
}

// Polar and azimuthal maps give no motion direction: each edge is one point and the swath
// encloses nothing (the trace shows the newest footprint only).
void tst_SwathBuilder::zeroDirectionGivesNoArea()
{
    Orbiscan::Geometry::PolarProjection polar;
    // A step of 0.1 along x is real motion, so the zero comes from the projection and not from two
    // equal points.
    const QVector2D none = polar.sceneDirection({0.5, 0.5}, {0.6, 0.5});
    QCOMPARE(none, QVector2D());
    SwathBuilder builder(QLineF(), QSizeF(2, 1));
    // Each footprint gives its first corner twice, so the outline runs along y = 0.4 and back. The
    // last one ends at x = 0.98, well short of the seam at 2.
    for (int i = 0; i < 20; ++i) {
        const double x = 0.5 + 0.02 * i;
        builder.addFootprint(pts({{x, 0.4}, {x + 0.1, 0.4}, {x + 0.1, 0.6}, {x, 0.6}}), none);
    }
    // Points were collected, so the zero area below comes from their lying on one line and not
    // from an empty polygon.
    QVERIFY(!builder.polygon().isEmpty());
    QCOMPARE(polygonArea(builder.polygon()), 0.0);
    QVERIFY(!builder.continuation());
}

void tst_SwathBuilder::mapSizeComesFromTheCurrentProjection()
{
    // With no projection chosen, the map counts as 2 x 1.
    QCOMPARE(SwathBuilder(QLineF()).mapSize(), QSizeF(2, 1));
    Orbiscan::Geometry::MercatorProjection mercator;
    // The projection is handed over by address, so it has to live for as long as it is the current
    // one.
    Orbiscan::Geometry::setCurrentProjection(&mercator);
    QCOMPARE(SwathBuilder(QLineF()).mapSize(), QSizeF(1, 1));
    Orbiscan::Geometry::EquirectangularProjection plain;
    Orbiscan::Geometry::setCurrentProjection(&plain);
    QCOMPARE(SwathBuilder(QLineF()).mapSize(), QSizeF(2, 1));
    // The projections above are locals: clearing the pointer before they go out of scope keeps
    // later tests from using a dead object.
    Orbiscan::Geometry::setCurrentProjection(nullptr);
}

// A split where neither side can take its part leaves two builders pointing at each other until
// the next footprint; deleting them then frees each once (checked under AddressSanitizer too).
void tst_SwathBuilder::buildersTakingTurnsAreDeletedOnce()
{
    auto builder = std::make_unique<SwathBuilder>(QLineF(), QSizeF(2, 1));
    builder->addFootprint(across({1.8, 0.45}, {1.98, 0.47}), downwards(1));
    builder->addFootprint(across({1.9, 0.5}, {2.1, 0.52}), downwards(1));
    // The third footprint crosses the seam again but heads left, which turns round the side each
    // part belongs to.
    builder->addFootprint(across({1.92, 0.5}, {2.08, 0.52}), downwards(-1));
    QVERIFY(builder->isSplit());
    QVERIFY(builder->continuation());
    // The two builders now form a ring. A destructor that simply deleted its continuation would
    // come back to the first builder and free it a second time.
    QCOMPARE(builder->continuation()->continuation(), builder.get());
    builder.reset();

    // Discarding such a continuation for a new one frees it once and leaves no pointer behind.
    auto other = std::make_unique<SwathBuilder>(QLineF(), QSizeF(2, 1));
    other->addFootprint(across({1.8, 0.45}, {1.98, 0.47}), downwards(1));
    other->addFootprint(across({1.9, 0.5}, {2.1, 0.52}), downwards(1));
    other->addFootprint(across({1.92, 0.5}, {2.08, 0.52}), downwards(-1));
    // The builder takes ownership of the new continuation and frees the one it had, which still
    // pointed back here. That must not free this builder as well.
    other->setContinuation(new SwathBuilder(QLineF(0.5, 0.4, 0.5, 0.6), QSizeF(2, 1)));
    QCOMPARE(other->continuation()->continuation(), nullptr);
}

// No windows or pixmaps are used, only geometry values, so the core application object is enough.
// The moc output is included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_SwathBuilder)
#include "tst_SwathBuilder.moc"
