// The measures handler in the real main window and view: picks of points and map items in the
// three measure modes, the provisional segment, the candidate menu (run through a replaceable
// operation) and items that the mission model deletes while they are referenced.

#include "App/Handlers/MeasuresHandler.h"
#include "App/Handlers/MeasuresMenu.h"
#include "App/Handlers/PickedPoint.h"
#include "App/Handlers/PickedPointManager.h"
#include "App/Handlers/PointEditorHandler.h"
#include "App/MainWindow.h"
#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "Carto/Events/Event.h"
#include "Deadline.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/IconItem.h"
#include "Graphics/OrthodromicLine.h"
#include "Graphics/PathItem.h"
#include "Graphics/Scene.h"
#include "Graphics/SurfaceItem.h"
#include "MessageLog.h"
#include "ProjectFile.h"
#include "ShellSettings.h"
#include "TrackedSatellite.h"

#include <CommonEventDecoration.h>
#include <CommonEventType.h>
#include <CommonIcon.h>
#include <CommonSatellite.h>
#include <IconLayer.h>
#include <MyTime.h>
#include <ShapeIconLayer.h>

#include <QAction>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Orbiscan;

namespace {

// The candidate menu is recorded and handed to the test instead of being run.
class RecordingMeasures : public App::MeasuresHandler
{
public:
    // Called while the menu still exists, so a test can hover and trigger its actions or delete
    // the items behind them, as could happen while a user has the menu open.
    std::function<void(App::MeasuresMenu*)> onMenu;
    // Texts of the latest menu in action order. They are copies, so they can be compared after the
    // menu is gone.
    QStringList entries;
    QList<bool> entryIcons;
    // Counts the menus since the handler was made. init() makes a new handler for each test, so
    // zero means that the clicks of this test led to no menu.
    int menus = 0;

    using App::MeasuresHandler::snapPoint;

protected:
    void runMenu(App::MeasuresMenu* menu, const QPoint& /*screenPosition*/) override
    {
        // Recorded before onMenu runs, because the callback may delete items and so disable their
        // actions.
        ++menus;
        entries.clear();
        entryIcons.clear();
        for (QAction* action : menu->actions()) {
            entries << action->text();
            entryIcons << !action->icon().isNull();
        }
        // Without a callback the menu returns with nothing chosen.
        if (onMenu)
            onMenu(menu);
    }
};

// An icon picture of one colour, 12 pixels square, centred on the icon's position.
class SquareLayer : public IconLayer
{
public:
    SquareLayer()
        : IconLayer(nullptr)
    {
    }
    QSize getNaturalSize() const override { return QSize(12, 12); }
    void paint(QPainter& painter, const QSize& size) const override
    {
        // Fills the whole size asked for, so the icon can be hit anywhere in its square and not
        // only on a drawn outline.
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::green);
    }
};

// Claims the type of a surface without being one.
class FakeSurface : public QGraphicsRectItem
{
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    // Code that selects items by type() takes this one for a surface, while a dynamic_cast to the
    // surface class gives null.
    int type() const override { return QGraphicsItem::UserType + 3; }
};

// A sphere whose every distance is one fixed value: the labels' numbers under control.
class FixedDistance : public Geometry::SphericalCoordSystem
{
public:
    explicit FixedDistance(double distance)
        : Geometry::SphericalCoordSystem(6378.137, 0.0, false)
        , distance_(distance)
    {
    }
    // Ignores both points, so a label's number does not depend on where the test clicks.
    double getDistance(const Geometry::GeoCoord&, const Geometry::GeoCoord&) const override { return distance_; }

private:
    double distance_;
};

// The line is drawn as a row of segments, so its start is the first point of the first segment.
// The list must not be empty. The point is in the segment's own coordinates and is compared with
// scene points, which relies on the items standing at the scene origin.
QPointF firstPoint(const Graphics::OrthodromicLine* line)
{
    return line->getSegments().first()->line().p1();
}

// Counterpart of firstPoint(): the second point of the last segment.
QPointF lastPoint(const Graphics::OrthodromicLine* line)
{
    return line->getSegments().last()->line().p2();
}

// Allows for rounding on the way from view pixels to scene coordinates and through the line; a
// deviation as large as a pixel must still fail at the zoom used here.
bool near(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length() < 1e-6;
}

// Twelve significant digits, so a failure message also shows differences near the tolerance of
// near().
QString text(const QPointF& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 12).arg(p.y(), 0, 'g', 12);
}

} // namespace

// Each test gets its own main window with a recording measures handler. The helpers place items
// and send events in view pixels, and the tests compare in scene coordinates through scene(), so
// they do not depend on the zoom of the map.
class tst_MeasuresHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest runs init() and cleanup() around each test function and, for tests with data, around
    // each row; initTestCase() runs once before them all.
    void init();
    void cleanup();

    void snapPoint_data();
    void snapPoint();
    void labels_data();
    void labels();
    void threePicks_data();
    void threePicks();
    void fiveCentralPicks();
    void escapeInSingleMode();
    void altSnapsThePickAndTheProvisionalSegment();
    void shiftReleaseOnAnIcon();
    void shiftReleaseBesideAnIcon();
    void terminatorNotOffered_data();
    void terminatorNotOffered();
    void clearMeasuresMidChain();
    void clearingKeepsTheFirstPicksCross_data();
    void clearingKeepsTheFirstPicksCross();
    void segmentsKeptAfterLeavingTheMode();
    void menuEntriesAndHighlight();
    void itemDeletedWhileMenuIsOpen();
    void firstItemDeletedWhileMenuIsOpen();
    void firstItemChosenInTheMenu();
    void eventPickMeasuresNothing();
    void candidateOfAnotherClass();

private:
    // View pixels of the map, away from its corner (0, 0).
    QPoint at(int dx, int dy) const;
    // Maps a viewport pixel to the map. Offsets are added in pixels before the mapping, never to
    // its result.
    QPointF scene(const QPoint& pos) const;
    void click(const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void move(const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void key(Qt::Key key);
    Graphics::IconItem* addIcon(const QPoint& pos, const QString& name);
    // half is half the side in pixels, so 15 gives a square 30 pixels wide.
    Graphics::SurfaceItem* addSquare(const QPoint& centre, int half, double z, const QString& name);
    Carto::Event* addEvent(const QPoint& pos, const QString& name);
    QList<QPointF> markers() const;

    // Shared by all tests, as is the port; the settings of each start-up are made from both.
    QTemporaryDir dir_;
    int closedPort_ = 0;
    std::unique_ptr<App::MainWindow> window_;
    // Not deleted here: the handler is passed to the view, and cleanup() only forgets the pointer
    // once the window is gone.
    RecordingMeasures* measures_ = nullptr;
    App::WorldView* view_ = nullptr;
    Graphics::Scene* scene_ = nullptr;
    // The icon items get plain pointers to these pictures, so the pictures stay until the window,
    // and with it the scene, has been destroyed.
    std::vector<std::unique_ptr<CommonIcon>> icons_;
    std::unique_ptr<CommonSatellite> satellite_;
    std::vector<std::unique_ptr<CommonEventType>> eventTypes_;
    // The events still alive go before their types and satellite.
    QList<QPointer<Carto::Event>> events_;
};

void tst_MeasuresHandler::initTestCase()
{
    QVERIFY(dir_.isValid());
    closedPort_ = closedLocalPort();
    QVERIFY(closedPort_ > 0);
}

void tst_MeasuresHandler::init()
{
    // Made afresh each time, so no picks, segments or manipulation mode carry over between tests.
    window_ = std::make_unique<App::MainWindow>();
    measures_ = new RecordingMeasures;
    // Before the start-up: the controller initialises the handlers with its updater.
    window_->worldView_->setHandlers(new App::PointEditorHandler, measures_);
    QCOMPARE(window_->startUp(shellSettings(QDir(dir_.path()), closedPort_)), 0);
    window_->resize(800, 600);
    window_->show();
    // The helpers count from the centre of the viewport, so the window must have its final size on
    // screen before the first click.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get(), Deadline::generousMs));
    view_ = window_->worldView_;
    // Taken after the start-up, once the controller has its scene.
    scene_ = window_->controller()->getScene();
    QVERIFY(scene_);
    QVERIFY(measures_->manager());
    // Passed to every event that addEvent() makes.
    satellite_.reset(new TrackedSatellite());
    satellite_->setName(QStringLiteral("SAT"));
}

void tst_MeasuresHandler::cleanup()
{
    // Events go first, while their types, the satellite and the scene still exist. An event that
    // the test has deleted itself left a null QPointer, and deleting null does nothing.
    for (const QPointer<Carto::Event>& event : events_)
        delete event.data();
    events_.clear();
    // Destroys the window before the icon pictures that its scene's items point to.
    window_.reset();
    measures_ = nullptr;
    icons_.clear();
    eventTypes_.clear();
    satellite_.reset();
}

QPoint tst_MeasuresHandler::at(int dx, int dy) const
{
    // Offsets run to the right and downwards, as in all widget coordinates: at(0, 60) lies below
    // the centre.
    return view_->viewport()->rect().center() + QPoint(dx, dy);
}

QPointF tst_MeasuresHandler::scene(const QPoint& pos) const
{
    return view_->mapToScene(pos);
}

void tst_MeasuresHandler::click(const QPoint& pos, Qt::KeyboardModifiers modifiers)
{
    // Sends a press and a release at the same pixel. The modifiers travel with both events, so no
    // separate key press is needed for Shift or Alt.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, modifiers, pos);
}

void tst_MeasuresHandler::move(const QPoint& pos, Qt::KeyboardModifiers modifiers)
{
    // Built by hand because QTest::mouseMove takes no modifiers. No button is held, so this is a
    // plain hover and not a drag.
    QMouseEvent event(QEvent::MouseMove, pos, view_->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                      modifiers);
    QApplication::sendEvent(view_->viewport(), &event);
}

void tst_MeasuresHandler::key(Qt::Key k)
{
    QTest::keyClick(view_, k);
}

Graphics::IconItem* tst_MeasuresHandler::addIcon(const QPoint& pos, const QString& name)
{
    // Stored first, so that the picture has an owner before the item takes its address.
    icons_.emplace_back(new CommonIcon(nullptr));
    icons_.back()->addLayer(new SquareLayer);
    // Centred, so that scenePos() is the middle of the square and the pixel offsets in the tests
    // count from there.
    icons_.back()->setAlignment(CommonIcon::eCenter);
    auto* icon = new Graphics::IconItem(icons_.back().get());
    icon->setText(name);
    icon->setPos(scene(pos));
    scene_->addItem(icon);
    return icon;
}

Graphics::SurfaceItem* tst_MeasuresHandler::addSquare(const QPoint& centre, int half, double z, const QString& name)
{
    auto* surface = new Graphics::SurfaceItem;
    QPolygonF square;
    // Each corner is mapped by itself, going round from the top left as seen in the view.
    square << scene(centre + QPoint(-half, -half)) << scene(centre + QPoint(half, -half))
           << scene(centre + QPoint(half, half)) << scene(centre + QPoint(-half, half));
    surface->setPolygons({square});
    surface->setText(name);
    // The z value matters twice: it sets the item's place in the candidate menu and marks the
    // terminator, which is not offered at all.
    surface->setZValue(z);
    scene_->addItem(surface);
    return surface;
}

// Makes a type whose decoration carries the picture, then an event of that type at the given
// pixel. Type and satellite are kept by the fixture, because the event points to both.
Carto::Event* tst_MeasuresHandler::addEvent(const QPoint& pos, const QString& name)
{
    eventTypes_.emplace_back(new CommonEventType(QStringLiteral("T"), nullptr, nullptr));
    CommonEventType* type = eventTypes_.back().get();
    // A 16-pixel square centred on the event's place.
    auto* decoration = new CommonEventDecoration(nullptr, type);
    auto* picture = new CommonIcon(nullptr);
    auto* layer = new ShapeIconLayer(nullptr);
    layer->setShape(ShapeIconLayer::eSquare);
    layer->setSymbolSize(16);
    picture->addLayer(layer);
    picture->setAlignment(CommonIcon::eCenter);
    picture->setNiceColor(Qt::yellow);
    // Set on the decoration before the event is made, so the event has a picture that can be hit
    // from the start.
    decoration->setCustomIcon(picture);
    type->addDecoration(decoration);
    auto* event = new Carto::Event(MyTime::_origin__, name, eventTypes_.back().get(), nullptr, satellite_.get());
    event->setView(view_);
    event->setHomePosition(scene(pos));
    scene_->addItem(event);
    event->show();
    // Held through a QPointer, as some tests delete the event while it is in use.
    events_ << event;
    return event;
}

// Positions of the crosses on the map in the order of the manager's list, which threePicks()
// expects to be the order of the clicks.
QList<QPointF> tst_MeasuresHandler::markers() const
{
    QList<QPointF> result;
    // A marker outside the map does not count as shown.
    for (App::PickedPoint* point : measures_->manager()->points())
        if (point->scene() == scene_)
            result << point->getScenePosition();
    return result;
}

// The rows show the rule: a move more than twice as far across as down becomes horizontal, the
// reverse becomes vertical, and anything between goes to the diagonal by the smaller of the two
// distances, each keeping its sign. From (0, 0), (10, 4) gives (10, 0) since 10 > 8, and (10, 6)
// gives (6, 6) since 10 < 12.
void tst_MeasuresHandler::snapPoint_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("mouse");
    QTest::addColumn<QPointF>("snapped");
    QTest::newRow("mostly across: horizontal") << QPointF(0, 0) << QPointF(10, 4) << QPointF(10, 0);
    QTest::newRow("mostly down: vertical") << QPointF(0, 0) << QPointF(3, 10) << QPointF(0, 10);
    QTest::newRow("between: diagonal") << QPointF(0, 0) << QPointF(10, 6) << QPointF(6, 6);
    QTest::newRow("diagonal to the west") << QPointF(0, 0) << QPointF(-10, 6) << QPointF(-6, 6);
    QTest::newRow("diagonal up and west") << QPointF(0, 0) << QPointF(-8, -6) << QPointF(-6, -6);
    QTest::newRow("no move") << QPointF(0, 0) << QPointF(0, 0) << QPointF(0, 0);
    // The limit itself: 10 is not more than twice 5, so the point goes to (5, 5) and not to (10,
    // 0).
    QTest::newRow("exactly twice across stays diagonal") << QPointF(0, 0) << QPointF(10, 5) << QPointF(5, 5);
    // The distances count from the start: -0.5 across and 0.2 down, and 0.5 > 0.4 makes it
    // horizontal at the start's height 0.5.
    QTest::newRow("from another start") << QPointF(1.5, 0.5) << QPointF(1.0, 0.7) << QPointF(1.0, 0.5);
}

void tst_MeasuresHandler::snapPoint()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, mouse);
    QFETCH(QPointF, snapped);
    // snapPoint is called on the class without an object; the using declaration in
    // RecordingMeasures opens it to the test.
    QCOMPARE(RecordingMeasures::snapPoint(start, mouse), snapped);
}

// Numbers appear with up to six significant digits and without trailing zeros: 12345.678 is
// rounded to 12345.7, and 1234567 needs an exponent because it has seven digits before the point.
void tst_MeasuresHandler::labels_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<QString>("label");
    QTest::newRow("whole") << 1000.0 << "1000 km";
    QTest::newRow("six significant digits") << 12345.678 << "12345.7 km";
    QTest::newRow("small") << 0.25 << "0.25 km";
    QTest::newRow("beyond six digits") << 1234567.0 << "1.23457e+06 km";
}

void tst_MeasuresHandler::labels()
{
    QFETCH(double, distance);
    QFETCH(QString, label);
    Geometry::CoordSystem* kept = Geometry::currentCoordSystem;
    FixedDistance sphere(distance);
    // The labels take their distance from the current coordinate system, so replacing it sets the
    // number for the provisional and the finished segment alike.
    Geometry::setCurrentCoordSystem(&sphere);
    view_->setManipulationMode(App::SingleMeasureMode);
    click(at(-50, 0));
    move(at(30, 20));
    QVERIFY(measures_->currentLine());
    // The text is copied now, since the second click ends the provisional segment.
    const QString provisional = measures_->currentLine()->getLabelItem()->toPlainText();
    click(at(50, 0));
    QCOMPARE(measures_->measures().size(), 1);
    const QString finished = measures_->measures().first()->getLabelItem()->toPlainText();
    // Put back before the last comparisons: a failing QCOMPARE leaves the function at once, and
    // the sphere is a local that must not stay the current system.
    Geometry::setCurrentCoordSystem(kept);
    QCOMPARE(provisional, label);
    QCOMPARE(finished, label);
}

// How three clicks join up in each mode. Single pairs them, so the third starts a new measure;
// chained starts each segment at the pick before, giving 1-2 and 2-3; central starts each one at
// the first pick, giving 1-2 and 1-3.
void tst_MeasuresHandler::threePicks_data()
{
    QTest::addColumn<int>("mode");
    // Pairs of pick numbers (1 to 3), then the pick that is the first pick afterwards.
    QTest::addColumn<QList<int>>("segments");
    QTest::addColumn<int>("firstAfter");
    QTest::newRow("single") << int(App::SingleMeasureMode) << QList<int>{1, 2} << 3;
    QTest::newRow("chained") << int(App::ChainedMeasureMode) << QList<int>{1, 2, 2, 3} << 3;
    QTest::newRow("central") << int(App::CentralMeasureMode) << QList<int>{1, 2, 1, 3} << 1;
}

void tst_MeasuresHandler::threePicks()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, segments);
    QFETCH(int, firstAfter);
    view_->setManipulationMode(App::ManipulationMode(mode));
    QCOMPARE(view_->viewport()->cursor().shape(), Qt::CrossCursor);
    const QList<QPoint> picks = {at(-120, -40), at(10, 60), at(110, -30)};
    QList<QPointF> expectedMarkers;
    for (const QPoint& p : picks) {
        click(p);
        expectedMarkers << scene(p);
    }
    // Checked before the loop, which indexes the markers.
    QCOMPARE(markers().size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(near(markers()[i], expectedMarkers[i]), qPrintable(text(markers()[i])));
    QCOMPARE(measures_->getLastPickedPoint(), markers().last());

    QCOMPARE(measures_->measures().size(), segments.size() / 2);
    for (int i = 0; i < segments.size() / 2; ++i) {
        const Graphics::OrthodromicLine* line = measures_->measures()[i];
        // Pick numbers count from 1, hence the - 1. For the second chained segment, i = 1 reads
        // segments[2] = 2 and segments[3] = 3, so the line runs from picks[1] to picks[2].
        QVERIFY2(near(firstPoint(line), scene(picks[segments[2 * i] - 1])), qPrintable(text(firstPoint(line))));
        QVERIFY2(near(lastPoint(line), scene(picks[segments[2 * i + 1] - 1])), qPrintable(text(lastPoint(line))));
        QCOMPARE(line->zValue(), 116.0);
        QCOMPARE(line->scene(), scene_);
    }
    // One above the segments' 116, so a cross is drawn over the lines that meet in it.
    for (App::PickedPoint* point : measures_->manager()->points())
        QCOMPARE(point->zValue(), 117.0);

    // The provisional segment runs from the first pick to the mouse.
    QVERIFY(!measures_->currentLine());
    // Until the mouse moves there is no provisional segment, even with a first pick waiting.
    const QPoint mouse = at(-30, -90);
    move(mouse);
    QVERIFY(measures_->currentLine());
    QCOMPARE(measures_->currentLine()->zValue(), 116.0);
    QVERIFY(near(firstPoint(measures_->currentLine()), scene(picks[firstAfter - 1])));
    QVERIFY(near(lastPoint(measures_->currentLine()), scene(mouse)));
}

// Five picks give four segments, all starting at the first pick, which keeps a single cross
// however many segments share it.
void tst_MeasuresHandler::fiveCentralPicks()
{
    view_->setManipulationMode(App::CentralMeasureMode);
    const QList<QPoint> picks = {at(0, 0), at(-100, -60), at(100, -60), at(100, 60), at(-100, 60)};
    for (const QPoint& p : picks)
        click(p);
    QCOMPARE(measures_->measures().size(), 4);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(near(firstPoint(measures_->measures()[i]), scene(picks[0])));
        QVERIFY(near(lastPoint(measures_->measures()[i]), scene(picks[i + 1])));
    }
    QCOMPARE(markers().size(), 5);
}

void tst_MeasuresHandler::escapeInSingleMode()
{
    view_->setManipulationMode(App::SingleMeasureMode);
    click(at(-60, 0));
    click(at(60, 0));
    // The third click starts a second measure, so Escape has something to cancel.
    click(at(0, 70));
    move(at(20, 20));
    QCOMPARE(markers().size(), 3);
    QVERIFY(measures_->currentLine());

    // The abandoned first point's marker goes with it; the measure made before stays.
    key(Qt::Key_Escape);
    QCOMPARE(view_->manipulationMode(), App::SingleMeasureMode);
    QVERIFY(!measures_->currentLine());
    QCOMPARE(markers().size(), 2);
    QCOMPARE(measures_->measures().size(), 1);
    // A further move shows that the first pick itself is forgotten and not just its line removed;
    // otherwise the segment would come back here.
    move(at(40, 40));
    QVERIFY(!measures_->currentLine());

    // With no measure under way, the second Escape leaves the mode. The finished measure and its
    // two crosses remain.
    key(Qt::Key_Escape);
    QCOMPARE(view_->manipulationMode(), App::NormalMode);
    QCOMPARE(markers().size(), 2);
    QCOMPARE(measures_->measures().size(), 1);
}

void tst_MeasuresHandler::altSnapsThePickAndTheProvisionalSegment()
{
    view_->setManipulationMode(App::ChainedMeasureMode);
    const QPoint start = at(-80, 0);
    click(start);
    // 120 pixels across and 15 down from the start, well beyond the factor of two, so the pick
    // snaps to the horizontal through the start.
    const QPoint mouse = at(40, 15);
    const QPointF snapped = RecordingMeasures::snapPoint(scene(start), scene(mouse));
    // Makes sure that the snapped point really is on the start's height; without that the test
    // could pass with no snapping to see.
    QCOMPARE(snapped.y(), scene(start).y());
    // The provisional segment and the pick must snap alike, or the finished segment would jump
    // away from the one shown.
    move(mouse, Qt::AltModifier);
    QVERIFY(near(lastPoint(measures_->currentLine()), snapped));
    click(mouse, Qt::AltModifier);
    QCOMPARE(measures_->measures().size(), 1);
    QVERIFY(near(lastPoint(measures_->measures().first()), snapped));
    QVERIFY(near(markers().last(), snapped));
}

void tst_MeasuresHandler::shiftReleaseOnAnIcon()
{
    view_->setManipulationMode(App::SingleMeasureMode);
    const QPoint iconAt = at(60, 40);
    Graphics::IconItem* icon = addIcon(iconAt, QStringLiteral("Kourou"));
    click(at(-90, -30));
    // The release is 8 pixels to the right of the centre, outside the 12-pixel square but within
    // the area searched. The icon is the only candidate, so it is picked without a menu.
    click(iconAt + QPoint(8, 3), Qt::ShiftModifier);
    QCOMPARE(measures_->menus, 0);
    QCOMPARE(measures_->measures().size(), 1);
    QVERIFY(near(firstPoint(measures_->measures().first()), scene(at(-90, -30))));
    // The segment ends at the icon's position and not where the button was released.
    QVERIFY(near(lastPoint(measures_->measures().first()), icon->scenePos()));
    // An item pick puts no marker on the map.
    QCOMPARE(markers().size(), 1);
}

void tst_MeasuresHandler::shiftReleaseBesideAnIcon()
{
    view_->setManipulationMode(App::SingleMeasureMode);
    // The square searched is 40 pixels wide; the 12-pixel icon (its label to its right) lies
    // wholly below it.
    const QPoint iconAt = at(0, 60);
    addIcon(iconAt, QString());
    click(at(-90, -30));
    // The search reaches 20 pixels below the release, while the icon's top edge is 40 - 6 = 34
    // pixels below it. With no candidate, the Shift click becomes a plain point pick.
    const QPoint release = iconAt + QPoint(0, -40);
    click(release, Qt::ShiftModifier);
    QCOMPARE(measures_->menus, 0);
    QCOMPARE(measures_->measures().size(), 1);
    QVERIFY(near(lastPoint(measures_->measures().first()), scene(release)));
    QCOMPARE(markers().size(), 2);
}

// The z value is cut to a whole number before it is compared, so 102.9 counts as 102 and is left
// out, while 103 is offered.
void tst_MeasuresHandler::terminatorNotOffered_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<bool>("offered");
    QTest::newRow("terminator") << 102.0 << false;
    QTest::newRow("terminator, truncated") << 102.9 << false;
    QTest::newRow("another surface") << 103.0 << true;
}

void tst_MeasuresHandler::terminatorNotOffered()
{
    QFETCH(double, z);
    QFETCH(bool, offered);
    view_->setManipulationMode(App::SingleMeasureMode);
    // The square covers 10 to 70 pixels right of the centre. Seen from the first pick at -100, its
    // nearest point is on the left edge at 10.
    addSquare(at(40, 0), 30, z, QStringLiteral("Night"));
    click(at(-100, 0));
    click(at(40, 0), Qt::ShiftModifier);
    QCOMPARE(measures_->menus, 0);
    QCOMPARE(measures_->measures().size(), 1);
    // The surface measures to its nearest point, its left edge; a point pick to the click.
    const QPointF end = lastPoint(measures_->measures().first());
    // A surface that was left out gives a point pick, so the segment ends at the click in the
    // middle of the square.
    QCOMPARE(near(end, scene(at(40, 0))), !offered);
    if (offered)
        QVERIFY2(qAbs(end.x() - scene(at(10, 0)).x()) < 1e-3, qPrintable(text(end)));
    // Only point picks leave a cross: one for the first click, and a second when the surface is
    // not offered.
    QCOMPARE(markers().size(), offered ? 1 : 2);
}

void tst_MeasuresHandler::clearMeasuresMidChain()
{
    view_->setManipulationMode(App::ChainedMeasureMode);
    click(at(-100, 0));
    click(at(0, 50));
    click(at(100, 0));
    move(at(50, -50));
    QCOMPARE(measures_->measures().size(), 2);
    QVERIFY(measures_->currentLine());

    // F9 clears the finished segments and the crosses that no measure under way still needs.
    key(Qt::Key_F9);
    QCOMPARE(measures_->measures().size(), 0);
    // The chain's last pick keeps its cross: the next segment starts there.
    QCOMPARE(markers().size(), 1);
    QVERIFY(near(measures_->getLastPickedPoint(), scene(at(100, 0))));
    // Counted in the scene itself, since an empty list of measures does not show that the line
    // items have left the map. The provisional segment is allowed to stay.
    int lines = 0;
    for (QGraphicsItem* item : scene_->items())
        if (dynamic_cast<Graphics::OrthodromicLine*>(item) && item != measures_->currentLine())
            ++lines;
    QCOMPARE(lines, 0);

    // The chain goes on from its last pick.
    move(at(0, -80));
    QVERIFY(measures_->currentLine());
    QVERIFY(near(firstPoint(measures_->currentLine()), scene(at(100, 0))));
    click(at(0, -80));
    QCOMPARE(measures_->measures().size(), 1);
    QVERIFY(near(firstPoint(measures_->measures().first()), scene(at(100, 0))));
}

// A first pick exists at F9 when the next click would complete a segment. That is the third click
// in chained mode and the first in central mode; in single mode a second click uses both up, so
// none is left.
void tst_MeasuresHandler::clearingKeepsTheFirstPicksCross_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("picks"); // made before F9, from the list below
    QTest::addColumn<int>("first"); // the pick that is the first pick at F9; 0 for none
    QTest::newRow("chained, after three picks") << int(App::ChainedMeasureMode) << 3 << 3;
    QTest::newRow("central, after three picks") << int(App::CentralMeasureMode) << 3 << 1;
    QTest::newRow("single, after its first pick") << int(App::SingleMeasureMode) << 1 << 1;
    QTest::newRow("single, after a whole segment") << int(App::SingleMeasureMode) << 2 << 0;
}

// F9 during a measure leaves its first pick's cross with the first pick and the provisional
// segment, so that the next click measures from a point the map shows.
void tst_MeasuresHandler::clearingKeepsTheFirstPicksCross()
{
    QFETCH(int, mode);
    QFETCH(int, picks);
    QFETCH(int, first);
    view_->setManipulationMode(App::ManipulationMode(mode));
    const QList<QPoint> places = {at(-120, -40), at(10, 60), at(110, -30)};
    for (int i = 0; i < picks; ++i)
        click(places[i]);
    key(Qt::Key_F9);
    QCOMPARE(measures_->measures().size(), 0);
    // One cross is left for a waiting first pick, and none without it.
    QCOMPARE(markers().size(), first ? 1 : 0);
    if (!first)
        return;
    // Pick numbers count from 1: for the chained row, first = 3 gives places[2].
    const QPointF from = scene(places[first - 1]);
    QVERIFY2(near(markers().first(), from), qPrintable(text(markers().first())));
    QVERIFY(near(measures_->getLastPickedPoint(), from));
    // The next click's segment starts at that cross.
    click(at(-20, -100));
    QCOMPARE(measures_->measures().size(), 1);
    QVERIFY(near(firstPoint(measures_->measures().first()), from));
    // The cross that was kept and the one of the new click.
    QCOMPARE(markers().size(), 2);
}

void tst_MeasuresHandler::segmentsKeptAfterLeavingTheMode()
{
    view_->setManipulationMode(App::SingleMeasureMode);
    click(at(-60, 0));
    click(at(60, 0));
    click(at(0, 60));
    move(at(30, 30));
    QVERIFY(measures_->currentLine());

    // Unlike Escape, which takes the abandoned first pick's cross away, leaving the mode with F4
    // keeps all three crosses. Only the provisional segment goes.
    key(Qt::Key_F4);
    QCOMPARE(view_->manipulationMode(), App::NormalMode);
    QVERIFY(!measures_->currentLine());
    QCOMPARE(measures_->measures().size(), 1);
    QCOMPARE(measures_->measures().first()->scene(), scene_);
    QCOMPARE(markers().size(), 3);
    // The markers stay red crosses.
    for (App::PickedPoint* point : measures_->manager()->points()) {
        // A cross is made of two line items, its arms.
        QCOMPARE(point->childItems().size(), 2);
        for (QGraphicsItem* arm : point->childItems())
            QCOMPARE(static_cast<QGraphicsLineItem*>(arm)->pen().color(), QColor(Qt::red));
    }

    // Back in a measure mode there is no first pick: the next pick starts a new measure.
    key(Qt::Key_F6);
    move(at(90, 90));
    QVERIFY(!measures_->currentLine());
    // Had the earlier first pick survived, this click would complete a second segment and the
    // count would be 2.
    click(at(90, 90));
    QCOMPARE(measures_->measures().size(), 1);
}

// Four items of different kinds lie under one release. They are listed from the top down by z
// value: event 111, icon 60, path 55, surface 50.
void tst_MeasuresHandler::menuEntriesAndHighlight()
{
    view_->setManipulationMode(App::SingleMeasureMode);
    const QPoint where = at(30, 30);
    Graphics::SurfaceItem* surface = addSquare(where, 15, 50, QString());
    Graphics::IconItem* icon = addIcon(where, QStringLiteral("Kourou"));
    icon->setZValue(60);
    auto* path = new Graphics::PathItem;
    QPolygonF route;
    // Both ends are within the area searched, and the line passes through the release point.
    route << scene(where + QPoint(-10, -5)) << scene(where + QPoint(10, 5));
    path->setPolygons({route});
    // Only the part after the bar appears in the menu, here Route.
    path->setText(QStringLiteral("Earth|Route"));
    path->setZValue(55);
    scene_->addItem(path);
    Carto::Event* event = addEvent(where, QString());
    event->setZValue(111);

    MessageLog log;
    bool highlightedWhileHovered = false;
    bool clearedWhenLeft = false;
    // Runs inside the click below, so the flags captured by reference are set before they are
    // checked.
    measures_->onMenu = [&](App::MeasuresMenu* menu) {
        const QList<QAction*> actions = menu->actions();
        emit actions[3]->hovered(); // the surface
        highlightedWhileHovered = surface->isHighlighted();
        // Moving on to another entry must take the highlight off the surface before the new item
        // gets it.
        emit actions[1]->hovered(); // the icon
        highlightedWhileHovered = highlightedWhileHovered && !surface->isHighlighted();
        emit menu->sigMenuLeft();
        // An event has no highlight, so hovering it logs the warning expected below and changes
        // nothing.
        emit actions[0]->hovered(); // the event: nothing to highlight
        clearedWhenLeft = true;
    };
    click(where, Qt::ShiftModifier);
    QCOMPARE(measures_->menus, 1);
    QCOMPARE(measures_->entries, (QStringList{"Unnamed event", "Kourou", "Route", "Unnamed surface"}));
    // Of these four, only the icon item shows a picture beside its text.
    QCOMPARE(measures_->entryIcons, (QList<bool>{false, true, false, false}));
    QVERIFY(highlightedWhileHovered);
    QVERIFY(clearedWhenLeft);
    // Checked after the click has returned, when leaving the menu must have cleared what hovering
    // had set.
    QVERIFY(!surface->isHighlighted());
    QVERIFY(log.warnings().contains(QStringLiteral(
        "\"Unknown item type at void Orbiscan::App::MeasuresHandler::highlight(QGraphicsItem*, bool) const\"")));
    // Nothing chosen: nothing picked, no first pick.
    QCOMPARE(markers().size(), 0);
    // With a first pick this move would show a provisional segment, so its absence shows that
    // closing the menu picked nothing.
    move(at(-50, -50));
    QVERIFY(!measures_->currentLine());
}

void tst_MeasuresHandler::itemDeletedWhileMenuIsOpen()
{
    view_->setManipulationMode(App::SingleMeasureMode);
    click(at(-100, 0));
    const QPoint where = at(40, 20);
    Carto::Event* event = addEvent(where, QStringLiteral("AOS"));
    event->setZValue(111);
    Graphics::IconItem* icon = addIcon(where, QStringLiteral("Kourou"));
    bool hoveredThenGone = false;
    measures_->onMenu = [&](App::MeasuresMenu* menu) {
        const QList<QAction*> actions = menu->actions();
        // Makes the icon the entry last hovered, so the handler holds a reference to an item that
        // is about to be deleted.
        emit actions[1]->hovered();
        // The broker unloads the event file and the model removes the icon meanwhile.
        delete event;
        delete icon;
        // Triggering a disabled action does nothing, so neither deleted item can be picked.
        actions[0]->trigger();
        actions[1]->trigger();
        // Hovering again and hiding the menu would both change the icon's highlight; with the icon
        // gone they must not touch it.
        emit actions[1]->hovered();
        emit menu->aboutToHide();
        hoveredThenGone = !actions[0]->isEnabled() && !actions[1]->isEnabled();
    };
    click(where, Qt::ShiftModifier);
    QCOMPARE(measures_->entries, (QStringList{"AOS", "Kourou"}));
    QVERIFY(hoveredThenGone);
    // The measure waits for its second pick, as before the menu.
    QCOMPARE(measures_->measures().size(), 0);
    // The first pick outlived the menu: its provisional segment still starts at the first click.
    move(at(0, 60));
    QVERIFY(measures_->currentLine());
    QVERIFY(near(firstPoint(measures_->currentLine()), scene(at(-100, 0))));
}

void tst_MeasuresHandler::firstItemDeletedWhileMenuIsOpen()
{
    view_->setManipulationMode(App::ChainedMeasureMode);
    Graphics::IconItem* first = addIcon(at(-100, 0), QStringLiteral("A"));
    // A is the only item there, so it becomes the first pick without a menu and without a cross.
    click(at(-100, 0), Qt::ShiftModifier);
    move(at(-20, -20));
    QVERIFY(measures_->currentLine());
    QVERIFY(near(firstPoint(measures_->currentLine()), first->scenePos()));

    const QPoint where = at(60, 30);
    addIcon(where, QStringLiteral("B"));
    // At z 50 the surface lies above icon B, so it is the first entry and the one triggered below.
    addSquare(where, 15, 50, QStringLiteral("C"));
    measures_->onMenu = [&](App::MeasuresMenu* menu) {
        // Deleted while the menu is open, before the choice is made, so the choice finds no first
        // pick to measure from.
        delete first;
        // Dropped as Escape would drop it: no provisional segment from it any more.
        QVERIFY(!measures_->currentLine());
        menu->actions()[0]->trigger();
    };
    click(where, Qt::ShiftModifier);
    QCOMPARE(measures_->entries, (QStringList{"C", "B"}));
    // The surface, chosen without a first pick, becomes the first pick; nothing measured.
    QCOMPARE(measures_->measures().size(), 0);
    QCOMPARE(markers().size(), 0);
    // Straight above the surface, whose centre is also at 60. Its top edge is at 30 - 15 = 15
    // pixels below the view centre.
    move(at(60, -80));
    QVERIFY(measures_->currentLine());
    // From the surface's point nearest to the mouse straight above it: the middle of its top.
    const QPointF top = scene(where + QPoint(0, -15));
    // A wider tolerance than near(), as the nearest point of an outline is compared here and not a
    // position taken over unchanged.
    QVERIFY2(QLineF(firstPoint(measures_->currentLine()), top).length() < 2e-3,
             qPrintable(text(firstPoint(measures_->currentLine()))));
}

void tst_MeasuresHandler::firstItemChosenInTheMenu()
{
    view_->setManipulationMode(App::ChainedMeasureMode);
    const QPoint where = at(50, 10);
    Graphics::IconItem* first = addIcon(where + QPoint(-6, 0), QStringLiteral("A"));
    // The release is 14 pixels left of A's centre, within reach of the search, so A becomes the
    // first pick.
    click(where + QPoint(-20, 0), Qt::ShiftModifier);
    QCOMPARE(measures_->menus, 0);
    QCOMPARE(markers().size(), 0);
    // Put below A, so that A is the first entry. At the second release the centres of A and B are
    // 6 and 10 pixels away, and both are found.
    addIcon(where + QPoint(10, 0), QStringLiteral("B"))->setZValue(-1);
    // Chooses the item that is already the first pick. A segment from an item to itself would have
    // no length, so the release point is picked instead.
    measures_->onMenu = [](App::MeasuresMenu* menu) { menu->actions()[0]->trigger(); };
    click(where, Qt::ShiftModifier);
    QCOMPARE(measures_->entries, (QStringList{"A", "B"}));
    // A point pick at the release: its marker there, a segment from the icon to it.
    QCOMPARE(markers().size(), 1);
    QVERIFY2(near(markers().first(), scene(where)), qPrintable(text(markers().first())));
    QCOMPARE(measures_->measures().size(), 1);
    QVERIFY(near(firstPoint(measures_->measures().first()), first->scenePos()));
    QVERIFY(near(lastPoint(measures_->measures().first()), scene(where)));
}

// Covers an event as the first pick: neither a move nor a second click draws a segment from it,
// and the second click takes its place as first pick.
void tst_MeasuresHandler::eventPickMeasuresNothing()
{
    // An event can be the first pick, but no segment starts on it.
    view_->setManipulationMode(App::ChainedMeasureMode);
    addEvent(at(-40, 0), QStringLiteral("LOS"));
    click(at(-40, 0), Qt::ShiftModifier);
    move(at(40, 40));
    QVERIFY(!measures_->currentLine());
    click(at(40, 40));
    QCOMPARE(measures_->measures().size(), 0);
    // The one cross belongs to the point; the event left none.
    QCOMPARE(markers().size(), 1);
    // The point is the first pick now.
    move(at(80, -40));
    QVERIFY(measures_->currentLine());
}

void tst_MeasuresHandler::candidateOfAnotherClass()
{
    view_->setManipulationMode(App::SingleMeasureMode);
    click(at(-100, 0));
    const QPoint where = at(40, 0);
    addIcon(where, QStringLiteral("Kourou"));
    // Lies on the same spot as the icon, so the search finds a usable candidate along with the one
    // that only claims to be a surface.
    auto* fake = new FakeSurface(QRectF(scene(where + QPoint(-10, -10)), scene(where + QPoint(10, 10))));
    scene_->addItem(fake);
    // Created just before the click, so that it holds no warnings from the start-up or the earlier
    // pick.
    MessageLog log;
    click(where, Qt::ShiftModifier);
    // No menu, no pick: the measure still waits for its second pick.
    QCOMPARE(measures_->menus, 0);
    // The whole list is compared: exactly one warning, and the click is given up even though the
    // icon could have been picked.
    QCOMPARE(
        log.warnings(),
        QStringList{QStringLiteral(
            "\"Invalid item at virtual bool Orbiscan::App::MeasuresHandler::onMouseReleaseEvent(QMouseEvent*)\"")});
    // The cross of the first click; the abandoned one added none.
    QCOMPARE(markers().size(), 1);
    QCOMPARE(measures_->measures().size(), 0);
    move(at(0, 60));
    QVERIFY(measures_->currentLine());
}

QTEST_MAIN(tst_MeasuresHandler)
#include "tst_MeasuresHandler.moc"
