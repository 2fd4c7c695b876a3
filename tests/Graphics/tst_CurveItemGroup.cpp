/*
 * Checks a group of curve items from outside, through its children, its signal and what a view
 * paints. Polylines handed to the group end up in child curves that stay for reuse, so the tests
 * compare the children's addresses, paths and pens before and after a clear or a redraw. The same
 * group filters the mouse events of another item: a press starts a clock shared between groups,
 * and a move late enough after it is reported as a drag. Time comes from a variable the tests set,
 * so no test has to wait for a drag to begin. Some tests hand events straight to the filter;
 * others send real mouse events through a view, or compare pictures grabbed from it.
 */
#include "Deadline.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/CurveItem.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/IconItem.h"
#include "Graphics/WorldScene.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using Orbiscan::Geometry::EquirectangularProjection;
using Orbiscan::Geometry::SceneCoord;
using Orbiscan::Graphics::CurveItem;
using Orbiscan::Graphics::CurveItemGroup;
using Orbiscan::Graphics::IconItem;
using Orbiscan::Graphics::WorldScene;

namespace {

// The drag clock, set by the test.
qint64 testNow = 0;

// Opens the filter to the test, which feeds it events the way the scene does.
class FilterProbe : public CurveItemGroup
{
public:
    // True means the event is kept from the watched item, as with a Qt scene event filter; the
    // tests read this as "swallowed".
    bool filter(QGraphicsItem* watched, QEvent* event) { return sceneEventFilter(watched, event); }
};

// Qt returns children in stacking order, which for equal Z values is the order they were added.
// Index i is therefore the i-th curve the group made, and two lists compare equal only if they
// hold the same objects in the same order.
QList<CurveItem*> curvesOf(const CurveItemGroup& group)
{
    QList<CurveItem*> curves;
    for (QGraphicsItem* child : group.childItems()) {
        if (auto* curve = dynamic_cast<CurveItem*>(child))
            curves.append(curve);
    }
    return curves;
}

QImage squareImage(int side, const QColor& colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The map's scene on a 2 by 1 equirectangular map, shown 200 view pixels per scene unit.
struct DragFixture
{
    // The order of these members matters: the scene takes the projection's address, so the
    // projection has to be built first. Destruction runs the other way round, the view going
    // before the scene it shows, and the scene before the projection.
    EquirectangularProjection projection;
    WorldScene scene{&projection};
    QGraphicsView view;
    // Plain pointers without a delete in the fixture: an item added to a scene belongs to that
    // scene.
    IconItem* icon = new IconItem(nullptr);
    CurveItemGroup* track = new CurveItemGroup;

    //! \a rasterised: the track's curves drawn by the scene's curve raster, as the map's tracks are.
    explicit DragFixture(bool rasterised = false)
    {
        view.setScene(&scene);
        // Without a frame and scroll bars the viewport keeps the full 400 by 200 pixels. At 200
        // pixels per unit the 2 by 1 map fills exactly that, 2 * 200 by 1 * 200.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(400, 200);
        view.scale(200, 200);
        icon->setImage(squareImage(20, Qt::red));
        icon->setPixmapAnchor(4);
        icon->setPos(1.0, 0.5);
        scene.addItem(icon);
        if (rasterised)
            scene.addTrackCurves(track);
        else
            scene.addItem(track);
        // Done after both items were handed to the scene, because Qt lets one item filter
        // another's events only when the two are in the same scene.
        icon->installIconSceneEventFilter(track);
        view.show();
    }

    // The child that carries the pixmap, told from its siblings by its item type, or null if there
    // is none. This child, not the icon, is what the scene lists as dragged, so the drag tests
    // look for it.
    QGraphicsItem* image() const
    {
        for (QGraphicsItem* child : icon->childItems()) {
            if (child->type() == IconItem::PixmapIconItem::Type)
                return child;
        }
        return nullptr;
    }

    // Sent to the viewport, since that is where a graphics view takes its mouse input, and
    // delivered before the call returns, so a test can check the outcome on the next line. A move
    // names no button as its cause and shows the left one only as held; a release names the left
    // button as its cause and has none held any more.
    void send(QEvent::Type type, const QPoint& viewPos, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, viewPos, view.viewport()->mapToGlobal(viewPos),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void press(const QPoint& p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void move(const QPoint& p) { send(QEvent::MouseMove, p, Qt::LeftButton); }
    void release(const QPoint& p) { send(QEvent::MouseButtonRelease, p, Qt::NoButton); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, apart from the set-up and
// clean-up ones, and calls a test once per row of the function of the same name ending in _data.
class TestCurveItemGroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void typeAndCasts();
    void pooledCurvesReused();
    void penAppliesToCurvesAddedOrReused();
    void redrawSetsEachCurveOnce();
    void samePolylineAfterAnotherPath();
    void nextPolylineGivesTheBuiltPath_data();
    void nextPolylineGivesTheBuiltPath();
    void filter_data();
    void filter();
    void groupsShareTheDragClock();
    void pressOutsideTheMapScenePassesOn();
    void dragThroughTheView_data();
    void dragThroughTheView();
    void shortClickThroughTheView();
    void curvesPicture();
    void paintStaysInsideTheBoundingRect_data();
    void paintStaysInsideTheBoundingRect();
    void hitTestFollowsTheNewPath();
};

// The clock is set on the class, so it serves the groups of all tests. It reads testNow anew at
// each call: assigning the variable is enough to move time on.
void TestCurveItemGroup::initTestCase()
{
    CurveItemGroup::setClock([] { return testNow; });
}

// Qt Test calls this before each test function and each data row, so time that one row has moved
// on does not carry over into the next.
void TestCurveItemGroup::init()
{
    testNow = 1000;
}

// Puts an empty clock in place of the one that reads testNow once the tests are done.
void TestCurveItemGroup::cleanupTestCase()
{
    CurveItemGroup::setClock({});
}

// The type number is what qgraphicsitem_cast goes by, so it is pinned here. The cast by name has
// to find the graphics base too, although the class's QObject side is a separate base. A group
// made without arguments has neither a QObject parent nor a parent item.
void TestCurveItemGroup::typeAndCasts()
{
    CurveItemGroup group;
    QCOMPARE(group.type(), QGraphicsItem::UserType + 1);
    QCOMPARE(QString::fromLatin1(group.metaObject()->className()),
             QStringLiteral("Orbiscan::Graphics::CurveItemGroup"));
    QVERIFY(group.qt_metacast("QGraphicsItemGroup"));
    QVERIFY(!group.parent());
    QVERIFY(!group.parentItem());
}

// Clearing empties the curves but keeps them as children, and the next curves added fill them
// again from the first one on. The first point of polyline i is (i, 0), so a path tells which call
// filled the curve.
void TestCurveItemGroup::pooledCurvesReused()
{
    CurveItemGroup group;
    for (int i = 0; i < 5; ++i)
        group.addCurve(QPolygonF(QVector<QPointF>{QPointF(i, 0), QPointF(i, 1), QPointF(i + 1, 1)}), Qt::red);
    const auto pool = curvesOf(group);
    QCOMPARE(pool.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(pool[i]->path().toSubpathPolygons().first().first(), QPointF(i, 0));

    group.clear();
    QCOMPARE(curvesOf(group), pool);
    for (auto* curve : pool)
        QVERIFY(curve->path().isEmpty());

    // One polyline has two points and the other three, while the curves held three before: the
    // first reuse has to change the number of elements, the second only their places.
    const QPolygonF a(QVector<QPointF>{QPointF(0, 0), QPointF(2, 2)});
    const QPolygonF b(QVector<QPointF>{QPointF(5, 5), QPointF(6, 5), QPointF(7, 9)});
    group.addCurve(a, Qt::green);
    group.addCurve(b, Qt::blue);
    QCOMPARE(curvesOf(group), pool);
    QCOMPARE(pool[0]->path().toSubpathPolygons(), QList<QPolygonF>{a});
    QCOMPARE(pool[1]->path().toSubpathPolygons(), QList<QPolygonF>{b});
    QCOMPARE(pool[0]->pen().color(), QColor(Qt::green));
    QCOMPARE(pool[1]->pen().color(), QColor(Qt::blue));
    // Curves beyond the two refilled stay empty instead of showing what they held before the
    // clear.
    for (int i = 2; i < 5; ++i)
        QVERIFY(pool[i]->path().isEmpty());

    // An open polyline: the path is not closed back to its first point.
    QCOMPARE(pool[1]->path().elementCount(), 3);

    // One more piece than ever before grows the pool by one.
    for (int i = 0; i < 4; ++i)
        group.addCurve(a, Qt::gray);
    // Two of the five curves are in use, so four more make six: three fill the empty ones and the
    // last needs a new curve, which comes after the old five.
    QCOMPARE(curvesOf(group).size(), 6);
    QCOMPARE(curvesOf(group).mid(0, 5), pool);
}

// The group's pen is applied to a curve at the moment the curve is added or refilled. Changing it
// leaves curves already showing as they are, so pieces of different styles can stand side by side
// in one group.
void TestCurveItemGroup::penAppliesToCurvesAddedOrReused()
{
    CurveItemGroup group;
    const QPolygonF line(QVector<QPointF>{QPointF(0, 0), QPointF(1, 1)});
    group.addCurve(line, Qt::red);
    const QPen first = curvesOf(group).first()->pen();
    QCOMPARE(first.width(), 1);
    QCOMPARE(first.style(), Qt::SolidLine);
    QCOMPARE(first.capStyle(), Qt::FlatCap);
    QVERIFY(first.isCosmetic());

    // The curve already there keeps its solid line of width 1; only the one added next is dashed
    // and 3 wide.
    group.setPen(3, Qt::DashLine);
    QCOMPARE(curvesOf(group).first()->pen().style(), Qt::SolidLine);
    group.addCurve(line, Qt::yellow);
    QCOMPARE(curvesOf(group)[1]->pen().width(), 3);
    QCOMPARE(curvesOf(group)[1]->pen().style(), Qt::DashLine);
    QVERIFY(curvesOf(group)[1]->pen().isCosmetic());
    QCOMPARE(curvesOf(group)[0]->pen().width(), 1);

    // The first curve still had the old pen when it was emptied. Refilling it has to set the
    // current width and style along with the path.
    group.clear();
    group.addCurve(line, Qt::red);
    QCOMPARE(curvesOf(group)[0]->pen().width(), 3);
    QCOMPARE(curvesOf(group)[0]->pen().style(), Qt::DashLine);
    QCOMPARE(curvesOf(group)[0]->pen().capStyle(), Qt::FlatCap);
}

// A redraw goes from startRedraw through the addCurve calls to finishRedraw. Unlike clear,
// starting one does not empty the curves, so a piece equal to the one its curve already shows
// costs nothing, and the curves not reached are emptied at the end.
void TestCurveItemGroup::redrawSetsEachCurveOnce()
{
    QGraphicsScene scene;
    auto* group = new CurveItemGroup;
    scene.addItem(group);
    const QPolygonF a(QVector<QPointF>{QPointF(0, 0), QPointF(2, 2)});
    const QPolygonF b(QVector<QPointF>{QPointF(5, 5), QPointF(6, 5), QPointF(7, 9)});
    const QPolygonF c(QVector<QPointF>{QPointF(1, 8), QPointF(3, 8)});
    for (const QPolygonF& polyline : {a, b, c})
        group->addCurve(polyline, Qt::red);
    const auto pool = curvesOf(*group);
    QCOMPARE(pool.size(), 3);
    // The scene emits its changed signal from the event loop. Adding the first curves has left one
    // pending, which must be delivered before the spy exists or it would be counted below.
    QCoreApplication::processEvents();
    QSignalSpy changed(&scene, &QGraphicsScene::changed);

    // The same pieces again: no path is set, the scene has nothing to redraw.
    group->startRedraw();
    for (const QPolygonF& polyline : {a, b, c})
        group->addCurve(polyline, Qt::red);
    group->finishRedraw();
    QCoreApplication::processEvents();
    // A clear followed by the same polylines would have failed here, because each path would have
    // been emptied and set again.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(pool[2]->path().toSubpathPolygons(), QList<QPolygonF>{c});

    // Fewer pieces: the curves keep their paths until the redraw ends, then the first holds
    // the new piece and the others are empty, in the same pool.
    group->startRedraw();
    QCOMPARE(pool[1]->path().toSubpathPolygons(), QList<QPolygonF>{b});
    group->addCurve(c, Qt::blue);
    group->finishRedraw();
    QCOMPARE(curvesOf(*group), pool);
    QCOMPARE(pool[0]->path().toSubpathPolygons(), QList<QPolygonF>{c});
    QCOMPARE(pool[0]->pen().color(), QColor(Qt::blue));
    QVERIFY(pool[1]->path().isEmpty());
    QVERIFY(pool[2]->path().isEmpty());
    QCoreApplication::processEvents();
    // One new path, one new colour and two emptied curves still arrive as a single signal, since
    // the scene gathers its changes until the event loop runs.
    QCOMPARE(changed.count(), 1);

    // More pieces than the pool holds: it grows by the difference.
    group->startRedraw();
    for (int i = 0; i < 4; ++i)
        group->addCurve(b, Qt::green);
    group->finishRedraw();
    QCOMPARE(curvesOf(*group).size(), 4);
    QCOMPARE(curvesOf(*group).mid(0, 3), pool);
    for (CurveItem* curve : curvesOf(*group))
        QCOMPARE(curve->path().toSubpathPolygons(), QList<QPolygonF>{b});

    // Redraws of fewer and more pieces in turn: each shows its pieces, the rest of the pool empty.
    for (const int count : {2, 3, 1, 4, 0, 2}) {
        // No count is above 4, so the pool keeps the size it reached before this loop. The count 0
        // covers a redraw without a single addCurve, coming straight after one that used the whole
        // pool: finishing it has to empty all four.
        group->startRedraw();
        for (int i = 0; i < count; ++i)
            group->addCurve(i % 2 ? a : b, Qt::green);
        group->finishRedraw();
        const auto curves = curvesOf(*group);
        QCOMPARE(curves.size(), 4);
        for (int i = 0; i < curves.size(); ++i) {
            if (i < count)
                QCOMPARE(curves[i]->path().toSubpathPolygons(), QList<QPolygonF>{i % 2 ? a : b});
            else
                QVERIFY2(curves[i]->path().isEmpty(), qPrintable(QStringLiteral("%1 of %2").arg(i).arg(count)));
        }
    }
}

// A curve may skip the work when it gets the polyline it already shows. What counts is what the
// path holds now, not merely which polyline came last: otherwise the ellipse, or the empty path,
// would stay when the same points are set again.
void TestCurveItemGroup::samePolylineAfterAnotherPath()
{
    CurveItemGroup group;
    const QPolygonF a(QVector<QPointF>{QPointF(0, 0), QPointF(2, 2), QPointF(3, 1)});
    group.addCurve(a, Qt::red);
    CurveItem* curve = curvesOf(group).first();

    // The path set from elsewhere between two equal polylines: the polyline shows again.
    QPainterPath other;
    other.addEllipse(QRectF(5, 5, 1, 1));
    curve->setPath(other);
    curve->setPolyline(a);
    QCOMPARE(curve->path().toSubpathPolygons(), QList<QPolygonF>{a});

    // Emptied in between, and an equal polyline built anew.
    curve->clearPolyline();
    QVERIFY(curve->path().isEmpty());
    // Built from the points, this polygon has storage of its own, so it equals the first by value
    // and not because the two share their data.
    curve->setPolyline(QPolygonF(QVector<QPointF>(a.begin(), a.end())));
    QCOMPARE(curve->path().toSubpathPolygons(), QList<QPolygonF>{a});
    // The pen widens the bounds equally on opposite sides, so the centre stays that of the points:
    // (1.5, 1) for points reaching from (0, 0) to (3, 2).
    QCOMPARE(curve->boundingRect().center(), a.boundingRect().center());
}

namespace {

// The same value, a NaN as another NaN.
bool same(qreal a, qreal b)
{
    // A NaN is unequal even to itself, so a plain comparison would report a difference between two
    // paths that both hold one at the same place.
    return a == b || (qIsNaN(a) && qIsNaN(b));
}

// The path's elements, compared exactly (the path's own comparison is fuzzy).
QString elementDifferences(const QPainterPath& path, const QPainterPath& expected)
{
    // Compared first, because the loop reads both paths up to this count and would run past the
    // end of a shorter one. The result is an empty string for equal paths and otherwise tells the
    // first difference, so a failed QCOMPARE prints it.
    if (path.elementCount() != expected.elementCount())
        return QStringLiteral("%1 elements, %2 expected").arg(path.elementCount()).arg(expected.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element a = path.elementAt(i);
        const QPainterPath::Element b = expected.elementAt(i);
        // Seventeen significant digits tell any two different doubles apart; with fewer, a shift
        // of 1e-13 could print as the same number twice.
        if (!same(a.x, b.x) || !same(a.y, b.y) || a.type != b.type)
            return QStringLiteral("element %1 at (%2, %3), (%4, %5) expected")
                .arg(i)
                .arg(a.x, 0, 'g', 17)
                .arg(a.y, 0, 'g', 17)
                .arg(b.x, 0, 'g', 17)
                .arg(b.y, 0, 'g', 17);
    }
    if (path.fillRule() != expected.fillRule())
        return QStringLiteral("another fill rule");
    return QString();
}

// The reference the tests measure against: a fresh path with one open run of lines through the
// points, which owes nothing to an earlier polyline.
QPainterPath builtFrom(const QPolygonF& polyline)
{
    QPainterPath path;
    path.addPolygon(polyline);
    return path;
}

} // namespace

void TestCurveItemGroup::nextPolylineGivesTheBuiltPath_data()
{
    // A track's next polyline after a first of six points: whatever it is, the curve's path
    // holds exactly what a path built from it holds, whether the kept path's points were moved
    // or a path built anew.
    QTest::addColumn<QPolygonF>("next");
    // Has to stay equal to the first polyline in the test function below, or the rows would no
    // longer change just the points their names say.
    const QVector<QPointF> first{QPointF(0, 0), QPointF(1, 1), QPointF(2, 0),
                                 QPointF(3, 1), QPointF(4, 0), QPointF(5, 1)};
    // Works on a copy of the six points, so the rows do not build on each other.
    auto changed = [&](std::initializer_list<std::pair<int, QPointF>> moves) {
        QVector<QPointF> points = first;
        for (const auto& move : moves)
            points[move.first] = move.second;
        return QPolygonF(points);
    };
    QTest::newRow("its ends moved") << changed({{0, QPointF(0.25, 0.1)}, {5, QPointF(5.5, 0.75)}});
    // QPointF compares fuzzily and takes 5 and 5 + 1e-13 for the same coordinate. A curve that
    // asked it whether a point had moved would keep the old value, which the exact comparison of
    // elements would show.
    QTest::newRow("an end moved by a hair") << changed({{5, QPointF(5.0 + 1e-13, 1.0)}});
    QTest::newRow("a point onto the one before") << changed({{3, QPointF(2, 0)}});
    QTest::newRow("a point onto the one after") << changed({{2, QPointF(3, 1)}});
    QTest::newRow("the first point moved") << changed({{0, QPointF(-1, 0.5)}});
    QTest::newRow("the same points, other data") << QPolygonF(first);
    // A NaN differs from itself, so a test for unchanged points cannot rely on equality here; the
    // path still has to hold what a freshly built one holds.
    QTest::newRow("a point not finite") << changed({{4, QPointF(qQNaN(), 0)}});
    QTest::newRow("every point moved") << QPolygonF(
        QVector<QPointF>{QPointF(0, 2), QPointF(1, 3), QPointF(2, 2), QPointF(3, 3), QPointF(4, 2), QPointF(5, 3)});
    QTest::newRow("a point more") << QPolygonF(first + QVector<QPointF>{QPointF(6, 0)});
    // Dropping the first point shifts the rest down by one, so the count and the point at every
    // index change together.
    QTest::newRow("a point fewer") << QPolygonF(first.mid(1));
    QTest::newRow("four points") << QPolygonF(first.mid(0, 4));
}

// Each row goes from the first polyline to the next and back, with a paint and queries in between,
// so that a path, shape or bounds kept from the earlier points would be noticed.
void TestCurveItemGroup::nextPolylineGivesTheBuiltPath()
{
    QFETCH(QPolygonF, next);
    DragFixture f;
    f.icon->hide();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view, Deadline::generousMs));
    const QPolygonF first(
        QVector<QPointF>{QPointF(0, 0), QPointF(1, 1), QPointF(2, 0), QPointF(3, 1), QPointF(4, 0), QPointF(5, 1)});
    f.track->addCurve(first, Qt::red);
    CurveItem* curve = curvesOf(*f.track).first();
    // Grabbing the view paints the curve, so whatever a paint leaves behind is in place before the
    // points change.
    f.view.grab();
    // The shape and the bounds are kept from here, and must not outlive the points.
    QVERIFY(!curve->shape().isEmpty());
    QVERIFY(curve->boundingRect().isValid());
    // A copy of the path taken before keeps what it held.
    const QPainterPath held = curve->path();

    f.track->startRedraw();
    f.track->addCurve(next, Qt::red);
    f.track->finishRedraw();
    QCOMPARE(elementDifferences(curve->path(), builtFrom(next)), QString());
    // Paths share their data until one is written to. Moving the elements in place must therefore
    // detach from this copy first, or the copy would change with the curve.
    QCOMPARE(elementDifferences(held, builtFrom(first)), QString());
    // What a raster would stroke: the new points.
    const QVector<QPolygonF> drawn = curve->drawnPolylines();
    QCOMPARE(drawn.size(), 1);
    QCOMPARE(elementDifferences(builtFrom(drawn.first()), builtFrom(next)), QString());
    const QRectF expectedRect = builtFrom(next).controlPointRect();
    QVERIFY(curve->boundingRect().contains(expectedRect));
    // Hit tests follow the new points, as a plain path item's would.
    QGraphicsPathItem plain(builtFrom(next));
    plain.setPen(curve->pen());
    // The plain item gets the curve's own pen because the shape is the stroked outline of the
    // path, and its elements depend on the pen's width and cap as well as on the points.
    QCOMPARE(elementDifferences(curve->shape(), plain.shape()), QString());

    // And back: the first polyline's path again.
    f.track->startRedraw();
    // The return trip starts from the row's polyline, so it also covers growing from four or five
    // points to six and replacing a NaN with a number.
    f.track->addCurve(first, Qt::red);
    f.track->finishRedraw();
    QCOMPARE(elementDifferences(curve->path(), builtFrom(first)), QString());
}

void TestCurveItemGroup::filter_data()
{
    // Events: p = press, m = move, r = release, each at a time in ms after the first press.
    // Swallowed: one letter per event, y when the filter keeps the event from the image.
    QTest::addColumn<QString>("events");
    // In "p0 m100 m200 m300 r310" the press is kept, the move at 100 passes as part of a click,
    // those at 200 and 300 are kept and reported, and the release is kept because a drag took
    // place: "ynyyy" with 2 drags.
    QTest::addColumn<QString>("swallowed");
    QTest::addColumn<int>("drags");
    QTest::addColumn<bool>("heldAtEnd");
    QTest::newRow("short click") << "p0 r50"
                                 << "yn" << 0 << false;
    QTest::newRow("move 100 ms after the press") << "p0 m100"
                                                 << "yn" << 0 << true;
    QTest::newRow("move 200 ms after the press, then release") << "p0 m200 r220"
                                                               << "yyy" << 1 << false;
    // The limit itself belongs to the click: a move has to come more than 150 ms after the press
    // to count as a drag.
    QTest::newRow("exactly 150 ms is still a click") << "p0 m150 r160"
                                                     << "ynn" << 0 << false;
    QTest::newRow("151 ms is a drag") << "p0 m151"
                                      << "yy" << 1 << true;
    QTest::newRow("early move, then late moves") << "p0 m100 m200 m300 r310"
                                                 << "ynyyy" << 2 << false;
    // Time alone does not make a drag. Without a late move the release passes on to the image,
    // however long the button was down.
    QTest::newRow("release long after the press without a move") << "p0 r500"
                                                                 << "yn" << 0 << false;
    QTest::newRow("move without a press") << "m500"
                                          << "n" << 0 << false;
    QTest::newRow("move after the release") << "p0 m200 r210 m400"
                                            << "yyyn" << 1 << false;
    // The move at 400 comes 100 ms after the second press and passes. Measured from the first
    // press it would be 400 ms late and be kept.
    QTest::newRow("second press restarts the clock") << "p0 r10 p300 m400 m500"
                                                     << "ynyny" << 1 << true;
}

void TestCurveItemGroup::filter()
{
    QFETCH(QString, events);
    QFETCH(QString, swallowed);
    QFETCH(int, drags);
    QFETCH(bool, heldAtEnd);

    EquirectangularProjection projection;
    WorldScene scene(&projection);
    auto* group = new FilterProbe;
    auto* watched = new QGraphicsRectItem(0, 0, 1, 1);
    scene.addItem(group);
    scene.addItem(watched);
    QSignalSpy spy(group, &CurveItemGroup::sigMouseDragTo);

    const QStringList steps = events.split(QLatin1Char(' '));
    // One letter is needed for each step, as the loop below reads both by the same index.
    QCOMPARE(steps.size(), swallowed.size());
    const qint64 start = testNow;
    for (int i = 0; i < steps.size(); ++i) {
        const QChar kind = steps[i].at(0);
        // The number after the letter is added to the time at the start: "m200" in a row starting
        // at 1000 sets the clock to 1200.
        testNow = start + steps[i].mid(1).toLongLong();
        const QEvent::Type type = kind == QLatin1Char('p')   ? QEvent::GraphicsSceneMousePress
                                  : kind == QLatin1Char('m') ? QEvent::GraphicsSceneMouseMove
                                                             : QEvent::GraphicsSceneMouseRelease;
        QGraphicsSceneMouseEvent event(type);
        // The two positions differ in y, 0.25 against 0.75, so the check after the loop can tell
        // which of them the signal carried.
        event.setLastScenePos(QPointF(i, 0.25));
        event.setScenePos(QPointF(i + 0.5, 0.75));
        const bool kept = group->filter(watched, &event);
        QVERIFY2(kept == (swallowed.at(i) == QLatin1Char('y')), qPrintable(steps[i]));
        if (kind == QLatin1Char('p'))
            QVERIFY(scene.getDraggedItems().contains(watched));
        // Holds for a release that is kept and for one that passes: either way the scene is left
        // with no dragged items.
        if (kind == QLatin1Char('r'))
            QVERIFY(!scene.hasDraggedItems());
    }
    QCOMPARE(spy.size(), drags);
    // Every drag reports the scene position of the mouse event before it.
    for (const QList<QVariant>& args : qAsConst(spy)) {
        const QPointF p = args.first().value<SceneCoord>();
        QCOMPARE(p.y(), 0.25);
    }
    QCOMPARE(scene.hasDraggedItems(), heldAtEnd);

    // Leave the shared state as a fresh process has it.
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    // Rows such as "p0 m151" end with the press still in force. Without this release the next
    // group would take its first move as part of that drag.
    group->filter(watched, &release);
}

// Press, move and release of one gesture may reach different groups, so the state of the drag
// belongs to the class. Only the group that sees the late move sends the signal.
void TestCurveItemGroup::groupsShareTheDragClock()
{
    EquirectangularProjection projection;
    WorldScene scene(&projection);
    auto* body = new FilterProbe;
    auto* satellite = new FilterProbe;
    auto* watched = new QGraphicsRectItem(0, 0, 1, 1);
    scene.addItem(body);
    scene.addItem(satellite);
    scene.addItem(watched);
    QSignalSpy bodySpy(body, &CurveItemGroup::sigMouseDragTo);
    QSignalSpy satelliteSpy(satellite, &CurveItemGroup::sigMouseDragTo);

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    QVERIFY(body->filter(watched, &press));
    // 200 ms is past the limit of 150, counted from the press that went to the other group.
    testNow += 200;
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    QVERIFY(satellite->filter(watched, &move));
    QCOMPARE(satelliteSpy.size(), 1);
    QCOMPARE(bodySpy.size(), 0);
    // The release seen by the first group's filter is swallowed: the drag was one.
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    QVERIFY(body->filter(watched, &release));
    QVERIFY(!scene.hasDraggedItems());
}

// In a scene that is not a WorldScene the filter lets the press through and does not start the
// clock. That is why the move 500 ms later, which would be a drag in the map's scene, passes too.
void TestCurveItemGroup::pressOutsideTheMapScenePassesOn()
{
    QGraphicsScene plain;
    auto* group = new FilterProbe;
    auto* watched = new QGraphicsRectItem(0, 0, 1, 1);
    plain.addItem(group);
    plain.addItem(watched);
    QSignalSpy spy(group, &CurveItemGroup::sigMouseDragTo);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    QVERIFY(!group->filter(watched, &press));
    testNow += 500;
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    QVERIFY(!group->filter(watched, &move));
    QCOMPARE(spy.size(), 0);
}

void TestCurveItemGroup::dragThroughTheView_data()
{
    QTest::addColumn<bool>("rasterised");
    QTest::newRow("curves painting themselves") << false;
    QTest::newRow("curves drawn by the scene's raster") << true;
}

// The whole way of a drag, from a mouse event on the viewport through the view, the scene and the
// icon's filter to the signal. It must be the same whether the curves paint themselves or a raster
// draws them.
void TestCurveItemGroup::dragThroughTheView()
{
    QFETCH(bool, rasterised);
    DragFixture f(rasterised);
    QCOMPARE(f.track->raster() != nullptr, rasterised);
    QVERIFY(QTest::qWaitForWindowExposed(&f.view, Deadline::generousMs));
    QSignalSpy spy(f.track, &CurveItemGroup::sigMouseDragTo);
    const QPoint onIcon = f.view.mapFromScene(f.icon->pos()) + QPoint(3, 2);
    const QPointF pressScene = f.view.mapToScene(onIcon);

    f.press(onIcon);
    QVERIFY(f.scene.hasDraggedItems());
    QVERIFY(f.scene.getDraggedItems().contains(f.image()));

    testNow += 100;
    f.move(onIcon + QPoint(10, 0));
    QCOMPARE(spy.size(), 0);

    // The second 100 ms bring the time since the press to 200, past the limit of 150. The first
    // move, at 100, was still part of a click and sent nothing.
    testNow += 100;
    const QPoint later = onIcon + QPoint(30, 5);
    f.move(later);
    QCOMPARE(spy.size(), 1);
    // The position of the mouse event before this one.
    QCOMPARE(spy.first().first().value<SceneCoord>(), f.view.mapToScene(onIcon + QPoint(10, 0)));
    // Rules out that the signal carried the place of the press: the early move was not reported,
    // yet its position is the one passed on.
    QVERIFY(pressScene != spy.first().first().value<SceneCoord>());

    f.release(later);
    QCOMPARE(spy.size(), 1);
    QVERIFY(!f.scene.hasDraggedItems());
}

// A press marks the image as dragged at once, before it is known whether a drag will follow. A
// click of 40 ms must therefore take it off again without a signal.
void TestCurveItemGroup::shortClickThroughTheView()
{
    DragFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view, Deadline::generousMs));
    QSignalSpy spy(f.track, &CurveItemGroup::sigMouseDragTo);
    const QPoint onIcon = f.view.mapFromScene(f.icon->pos());

    f.press(onIcon);
    QVERIFY(f.scene.getDraggedItems().contains(f.image()));
    testNow += 40;
    f.move(onIcon + QPoint(2, 0));
    f.release(onIcon + QPoint(2, 0));
    QCOMPARE(spy.size(), 0);
    QVERIFY(!f.scene.hasDraggedItems());

    // A press beside the icon is none of the group's business.
    f.press(QPoint(5, 5));
    QVERIFY(!f.scene.hasDraggedItems());
    f.release(QPoint(5, 5));
}

void TestCurveItemGroup::curvesPicture()
{
    DragFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view, Deadline::generousMs));
    f.icon->hide();
    // Taken with the icon hidden and no curve yet: the background that pixels without a curve are
    // compared with.
    const QImage before = f.view.grab().toImage();
    // Two pieces of a track cut at the seam, 200 pixels per scene unit.
    f.track->setPen(3, Qt::SolidLine);
    // A pen 3 pixels wide reaches 1.5 pixels to either side of the line, so a pixel sampled on the
    // line is fully covered and has the pen's colour unmixed.
    f.track->addCurve(QPolygonF(QVector<QPointF>{QPointF(0.1, 0.25), QPointF(0.9, 0.25)}), Qt::red);
    f.track->addCurve(QPolygonF(QVector<QPointF>{QPointF(1.1, 0.75), QPointF(1.9, 0.75)}), Qt::green);
    QImage image = f.view.grab().toImage();
    QCOMPARE(image.pixelColor(f.view.mapFromScene(QPointF(0.5, 0.25))), QColor(Qt::red));
    QCOMPARE(image.pixelColor(f.view.mapFromScene(QPointF(1.5, 0.75))), QColor(Qt::green));
    // Lies in the gap between the end of the first piece and the start of the second, where a
    // stroke joining the two would pass.
    const QPoint between = f.view.mapFromScene(QPointF(1.0, 0.5));
    QCOMPARE(image.pixelColor(between), before.pixelColor(between));

    // Redrawn with one piece: the second curve is empty and leaves nothing behind.
    f.track->clear();
    f.track->addCurve(QPolygonF(QVector<QPointF>{QPointF(0.1, 0.5), QPointF(0.9, 0.5)}), Qt::blue);
    image = f.view.grab().toImage();
    QCOMPARE(image.pixelColor(f.view.mapFromScene(QPointF(0.5, 0.5))), QColor(Qt::blue));
    // Two places have to show the background again: this one, whose curve is now empty, and the
    // old line of the first curve, whose path has moved.
    const QPoint gone = f.view.mapFromScene(QPointF(1.5, 0.75));
    QCOMPARE(image.pixelColor(gone), before.pixelColor(gone));
    const QPoint old = f.view.mapFromScene(QPointF(0.5, 0.25));
    QCOMPARE(image.pixelColor(old), before.pixelColor(old));
}

void TestCurveItemGroup::paintStaysInsideTheBoundingRect_data()
{
    // The curve's pen as the group sets it, or a pen in scene units set on the curve itself.
    QTest::addColumn<int>("width");
    // Zero leaves the curve with the group's cosmetic pen; a value above zero replaces it with a
    // pen of that width in scene units.
    QTest::addColumn<double>("sceneWidth");
    QTest::addColumn<double>("zoom");
    QTest::newRow("cosmetic width 0") << 0 << 0.0 << 200.0;
    QTest::newRow("cosmetic width 1") << 1 << 0.0 << 200.0;
    QTest::newRow("cosmetic width 7") << 7 << 0.0 << 200.0;
    // A cosmetic pen keeps its pixels, so it covers more of the scene when zoomed out: 7 pixels
    // are 0.035 units at 200 pixels per unit but 0.14 at 50. Bounds made for one zoom would be too
    // small at the other.
    QTest::newRow("cosmetic width 7, zoomed out") << 7 << 0.0 << 50.0;
    QTest::newRow("scene width 0.05") << 0 << 0.05 << 200.0;
}

// Finds the painted pixels by comparing a picture with one taken before the curve was added. A
// pixel outside the bounds would be left behind when the curve moves, as the scene repaints only
// what the bounds cover.
void TestCurveItemGroup::paintStaysInsideTheBoundingRect()
{
    QFETCH(int, width);
    QFETCH(double, sceneWidth);
    QFETCH(double, zoom);

    DragFixture f;
    f.icon->hide();
    // The fixture has already scaled the view by 200 and scale multiplies, so without the reset a
    // zoom of 200 would become 40000.
    f.view.resetTransform();
    f.view.scale(zoom, zoom);
    f.view.centerOn(1.0, 0.5);
    QVERIFY(QTest::qWaitForWindowExposed(&f.view, Deadline::generousMs));
    const QImage before = f.view.grab().toImage();

    f.track->setPen(width, Qt::SolidLine);
    // A slanted zigzag, so that the pen reaches beyond the points in both directions.
    f.track->addCurve(QPolygonF(QVector<QPointF>{QPointF(0.6, 0.3), QPointF(1.0, 0.7), QPointF(1.4, 0.3)}), Qt::red);
    CurveItem* curve = curvesOf(*f.track).first();
    if (sceneWidth > 0) {
        QPen pen = curve->pen();
        // Must be off for the width to count in scene units: 0.05 is then 10 pixels wide at a zoom
        // of 200.
        pen.setCosmetic(false);
        pen.setWidthF(sceneWidth);
        curve->setPen(pen);
    }
    const QImage image = f.view.grab().toImage();
    const QRect bounds = f.view.mapFromScene(curve->sceneBoundingRect()).boundingRect();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == before.pixel(x, y))
                continue;
            ++painted;
            // One pixel of slack on each side allows for the rounding of the mapped corners to
            // whole pixels.
            QVERIFY2(bounds.adjusted(-1, -1, 1, 1).contains(x, y),
                     qPrintable(QStringLiteral("(%1, %2) outside %3 %4 %5 %6")
                                    .arg(x)
                                    .arg(y)
                                    .arg(bounds.left())
                                    .arg(bounds.top())
                                    .arg(bounds.right())
                                    .arg(bounds.bottom())));
        }
    }
    // Without this the test would pass when nothing was painted at all, since the loop would have
    // found no pixel to check.
    QVERIFY(painted > 0);
}

// The scene finds items at a point by their shape, here the stroked outline, so even a level line
// without any area can be hit. Both the shape and the scene's idea of where the item lies have to
// follow a new path.
void TestCurveItemGroup::hitTestFollowsTheNewPath()
{
    DragFixture f;
    f.icon->hide();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view, Deadline::generousMs));
    f.track->addCurve(QPolygonF(QVector<QPointF>{QPointF(0.1, 0.1), QPointF(0.9, 0.1)}), Qt::red);
    CurveItem* curve = curvesOf(*f.track).first();
    // Painted once so that the line has been shown at its old place before it moves.
    f.view.grab();
    QVERIFY(f.scene.items(QPointF(0.5, 0.1)).contains(curve));
    QVERIFY(curve->shape().contains(QPointF(0.5, 0.1)));

    // Moved after a paint: hit tests and the shape follow the new line, and leave the old one.
    f.track->clear();
    f.track->addCurve(QPolygonF(QVector<QPointF>{QPointF(1.1, 0.9), QPointF(1.9, 0.9)}), Qt::red);
    f.view.grab();
    QVERIFY(f.scene.items(QPointF(1.5, 0.9)).contains(curve));
    QVERIFY(!f.scene.items(QPointF(0.5, 0.1)).contains(curve));
    QVERIFY(curve->shape().contains(QPointF(1.5, 0.9)));
    QVERIFY(!curve->shape().contains(QPointF(0.5, 0.1)));

    // Emptied: nothing left to hit.
    f.track->clear();
    // Asked without a paint in between: emptying the curve has to take effect for hit tests at
    // once, not with the next picture.
    QVERIFY(!f.scene.items(QPointF(1.5, 0.9)).contains(curve));
    QVERIFY(curve->shape().isEmpty());
}

// Supplies a main function with the application object that the views in these tests need.
QTEST_MAIN(TestCurveItemGroup)
#include "tst_CurveItemGroup.moc"
