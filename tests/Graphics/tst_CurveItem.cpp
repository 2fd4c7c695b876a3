// What a curve item relies on of the framework's paths when it moves the elements of the path
// it keeps instead of building it again: a polygon added to a path gives one element per point,
// a point equal to the one before it included, and a path whose elements are moved is the path
// built from the new points. A framework that changed either
// would fail here, not in a picture. And the curve's path after a polyline set is the path built
// from it, whatever it had before.

#include "Graphics/CurveItem.h"

#include <QGraphicsItemGroup>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtTest>

#include <cstdlib>
#include <random>

using Orbiscan::Graphics::CurveItem;

namespace {

QPainterPath pathOf(const QPolygonF& polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    return path;
}

// The path stroked and filled into an image: what a paint of it draws.
QImage drawn(const QPainterPath& path)
{
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 0, 0, 160), 1.0));
    painter.setBrush(QColor(0, 0, 255, 60));
    painter.drawPath(path);
    return image;
}

// The same elements, exactly.
bool sameElements(const QPainterPath& a, const QPainterPath& b)
{
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element x = a.elementAt(i);
        const QPainterPath::Element y = b.elementAt(i);
        if (x.type != y.type || x.x != y.x || x.y != y.y)
            return false;
    }
    return true;
}

QPolygonF randomPolyline(std::mt19937& random, int points)
{
    std::uniform_real_distribution<double> coordinate(5.0, 115.0);
    QPolygonF polyline;
    for (int i = 0; i < points; ++i)
        polyline << QPointF(coordinate(random), coordinate(random));
    return polyline;
}

} // namespace

class TestCurveItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void polygonElements_data();
    void polygonElements();
    void movedElementsMakeTheBuiltPath_data();
    void movedElementsMakeTheBuiltPath();
    void curvePathIsTheBuiltPath_data();
    void curvePathIsTheBuiltPath();
};

void TestCurveItem::polygonElements_data()
{
    QTest::addColumn<QPolygonF>("polygon");
    QTest::addColumn<int>("elements");
    const QPointF a(1, 1);
    const QPointF b(4, 2);
    const QPointF c(7, 5);
    QTest::newRow("distinct points, one element each") << QPolygonF({a, b, c, a + QPointF(0, 9)}) << 4;
    QTest::newRow("a point repeated is kept") << QPolygonF({a, b, b, c}) << 4;
    QTest::newRow("a point a hair from the one before is kept") << QPolygonF({a, b, b + QPointF(1e-14, 0), c}) << 4;
    QTest::newRow("a point equal to one further back is kept") << QPolygonF({a, b, a, c}) << 4;
}

void TestCurveItem::polygonElements()
{
    QFETCH(QPolygonF, polygon);
    QFETCH(int, elements);
    QCOMPARE(pathOf(polygon).elementCount(), elements);
}

void TestCurveItem::movedElementsMakeTheBuiltPath_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QVector<int>>("moved");
    QTest::newRow("three points, the ends moved") << 3 << QVector<int>{0, 2};
    QTest::newRow("four points, the ends moved") << 4 << QVector<int>{0, 3};
    QTest::newRow("five points, the ends moved") << 5 << QVector<int>{0, 4};
    QTest::newRow("six points, the first moved") << 6 << QVector<int>{0};
    QTest::newRow("forty points, a track's two ends") << 40 << QVector<int>{0, 39};
    QTest::newRow("forty points, a quarter moved here and there")
        << 40 << QVector<int>{1, 5, 6, 11, 17, 20, 23, 29, 33, 38};
    QTest::newRow("forty points, one moved onto the one after it") << 40 << QVector<int>{-12};
}

void TestCurveItem::movedElementsMakeTheBuiltPath()
{
    QFETCH(int, points);
    QFETCH(QVector<int>, moved);
    std::mt19937 random(20261225);
    for (int round = 0; round < 20; ++round) {
        const QPolygonF before = randomPolyline(random, points);
        QPolygonF after = before;
        const QPolygonF elsewhere = randomPolyline(random, points);
        for (const int i : moved) {
            // A negative index: that point moved onto the one after it.
            if (i < 0)
                after[-i] = after[-i + 1];
            else
                after[i] = elsewhere[i];
        }
        QPainterPath movedPath = pathOf(before);
        QCOMPARE(movedPath.elementCount(), points);
        for (const int m : moved) {
            const int i = std::abs(m);
            movedPath.setElementPositionAt(i, after[i].x(), after[i].y());
        }
        const QPainterPath built = pathOf(after);
        QVERIFY(sameElements(movedPath, built));
        QVERIFY(movedPath == built);
        QCOMPARE(movedPath.boundingRect(), built.boundingRect());
        QCOMPARE(movedPath.controlPointRect(), built.controlPointRect());
        QCOMPARE(movedPath.toSubpathPolygons(), built.toSubpathPolygons());
        QCOMPARE(drawn(movedPath), drawn(built));
    }
}

void TestCurveItem::curvePathIsTheBuiltPath_data()
{
    // The polylines set one after the other on one curve; its path then is the last one's.
    QTest::addColumn<QVector<QPolygonF>>("polylines");
    const QPolygonF track(
        {QPointF(1, 1), QPointF(2, 1.5), QPointF(3, 1.2), QPointF(4, 2), QPointF(5, 2.5), QPointF(6, 2.2)});
    QPolygonF endsMoved = track;
    endsMoved.first() = QPointF(1.1, 1.05);
    endsMoved.last() = QPointF(6.1, 2.25);
    QPolygonF ontoItsNeighbour = track;
    ontoItsNeighbour[1] = track[2];
    QPolygonF shortOne({QPointF(1, 1), QPointF(2, 1.5), QPointF(3, 1.2)});
    QPolygonF shortMoved = shortOne;
    shortMoved.first() = QPointF(1.5, 1.1);
    QTest::newRow("a track's ends moved") << QVector<QPolygonF>{track, endsMoved};
    QTest::newRow("a point moved onto the one after it") << QVector<QPolygonF>{track, ontoItsNeighbour};
    QTest::newRow("the same points in other data") << QVector<QPolygonF>{track, QPolygonF(track.toList().toVector())};
    QTest::newRow("a short one moved") << QVector<QPolygonF>{shortOne, shortMoved};
    QTest::newRow("emptied, then the same again") << QVector<QPolygonF>{track, QPolygonF(), track};
    QTest::newRow("longer, then shorter") << QVector<QPolygonF>{shortOne, track, shortMoved};
}

void TestCurveItem::curvePathIsTheBuiltPath()
{
    QFETCH(QVector<QPolygonF>, polylines);
    QGraphicsItemGroup group;
    auto* curve = new CurveItem(&group);
    for (const QPolygonF& polyline : polylines) {
        if (polyline.isEmpty())
            curve->clearPolyline();
        else
            curve->setPolyline(polyline);
    }
    const QPolygonF& last = polylines.last();
    QVERIFY(sameElements(curve->path(), pathOf(last)));
    QCOMPARE(curve->drawnPolylines().value(0), last);
}

QTEST_MAIN(TestCurveItem)
#include "tst_CurveItem.moc"
