/*
 * Drives a WorldView through real Qt events and checks what comes out: its transform and scroll
 * bars, its signals, the scene's selection, and the calls it makes on its two handlers. A test
 * builds a Map, which shows a view over a scene and installs two recording handlers that write to
 * one shared log, so that the log gives the order of calls across both. Mouse, wheel, key and
 * paint helpers deliver their event before they return, and the test then compares the view's
 * state, its signal spies and the log with expected values, often taken from a data table. The
 * order of construction and teardown in Map matters, because scene, view, handlers and log refer
 * to each other by plain pointers.
 */
#include "App/Handlers/ManipulationHandler.h"
#include "App/Handlers/MeasuresHandler.h"
#include "App/Handlers/PointEditorHandler.h"
#include "App/WorldView.h"
#include "RenderCheck.h"

#include "Carto/Updater.h"
#include "Deadline.h"
#include "Geometry/AzimuthalProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Geometry/PolarProjection.h"
#include "Graphics/IconItem.h"
#include "Graphics/OverlayText.h"
#include "Graphics/WorldScene.h"

#include <MyException.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Orbiscan;
using App::ManipulationMode;
using App::WorldView;

namespace {

// Gives names to the three keys the mode and drag tests lean on; another key is logged by its
// decimal code, so Qt::Key_A appears as 65. The expected logs in keys_data() are built by the same
// rule and must change with it.
QString keyName(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    case Qt::Key_Space:
        return QStringLiteral("Space");
    case Qt::Key_Control:
        return QStringLiteral("Control");
    default:
        return QString::number(key);
    }
}

/*
 * A handler that writes down what the view asks of it and answers as the test says. Whatever
 * it does not override answers as the base handler does, whichever handler it stands in for.
 */
template <typename Stand>
class RecordingHandler : public Stand
{
public:
    // The log is borrowed, not owned, and both handlers of a Map write to the same one. It must
    // outlive the handler, since any call of the view may append to it.
    RecordingHandler(const QString& name, QStringList* log)
        : name_(name)
        , log_(log)
    {
    }

    void init(QGraphicsView* view, Carto::Updater* updater) override
    {
        *log_ << name_ + QStringLiteral(".init");
        // Kept so that a test can check which view and which updater the handler was given.
        initView = view;
        initUpdater = updater;
        // Goes straight to the common base class and not to Stand, so whatever Stand does in an
        // init of its own does not run here. The move and release overrides below do the same.
        App::ManipulationHandler::init(view, updater);
    }
    // Only logs. The base is not called, so switching modes in a test has no effect in the handler
    // beyond the two possible lines of text.
    void setActive(bool active) override
    {
        *log_ << name_ + (active ? QStringLiteral(".setActive(true)") : QStringLiteral(".setActive(false)"));
    }
    bool onKeyPressEvent(QKeyEvent* event) override
    {
        *log_ << QStringLiteral("%1.keyPress(%2)").arg(name_, keyName(event->key()));
        // True tells the view that the key is used up. The same list answers for press and
        // release, so a test that lists Control consumes both.
        return consumedKeys.contains(event->key());
    }
    bool onKeyReleaseEvent(QKeyEvent* event) override
    {
        *log_ << QStringLiteral("%1.keyRelease(%2)").arg(name_, keyName(event->key()));
        return consumedKeys.contains(event->key());
    }
    bool onMouseMoveEvent(QMouseEvent* event) override
    {
        // Moves are left out of the log unless asked for, so tests that compare the whole log need
        // not count the moves they send.
        if (logMoves)
            *log_ << name_ + QStringLiteral(".move");
        return App::ManipulationHandler::onMouseMoveEvent(event);
    }
    bool onMousePressEvent(QMouseEvent* /*event*/) override
    {
        *log_ << name_ + QStringLiteral(".press");
        // The base is not asked: the test alone decides whether the press goes on to the scene.
        return consumesPress;
    }
    bool onMouseReleaseEvent(QMouseEvent* event) override
    {
        *log_ << name_ + QStringLiteral(".release");
        return App::ManipulationHandler::onMouseReleaseEvent(event);
    }
    Qt::CursorShape getCursorShape() override { return cursor; }
    // Plays a handler with a number of unfinished actions: each call cancels one and says so,
    // until none is left. With pendingCancels at 1, the first call returns true and the second
    // false, which is how an Escape can first cancel and then leave the mode.
    bool cancelCurrentAction() override
    {
        *log_ << name_ + QStringLiteral(".cancel");
        if (pendingCancels > 0) {
            --pendingCancels;
            return true;
        }
        return false;
    }
    Geometry::SceneCoord getLastPickedPoint() override { return lastPicked; }

    // Lets a test emit the handler's signal from outside. The base class depends on the template
    // parameter, so the name is found only through this->.
    void say(const QString& text, int timeout) { emit this->sigStatusBar(text, timeout); }

    // Qt key codes the handler claims, for presses and releases alike; empty means that it claims
    // none.
    QList<int> consumedKeys;
    bool consumesPress = false;
    bool logMoves = false;
    // How many more calls of cancelCurrentAction() will report that something was cancelled;
    // counted down there.
    int pendingCancels = 0;
    // The answer to getCursorShape(). The drag tests expect the arrow back once a drag has ended,
    // so a test that changes this must change that expectation too.
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // The origin counts as no picked point at all, as pickedCoordinates() shows, so by default the
    // view reports its coordinates with the flag false.
    Geometry::SceneCoord lastPicked = Geometry::SceneCoord(0.0, 0.0);
    // Null until init() has run; setUpdater() on the view is what leads to it.
    QGraphicsView* initView = nullptr;
    Carto::Updater* initUpdater = nullptr;

private:
    QString name_;
    QStringList* log_;
};

using RecordingEditor = RecordingHandler<App::PointEditorHandler>;
using RecordingMeasures = RecordingHandler<App::MeasuresHandler>;

QImage plainImage(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, so the fill is needed for a known
    // picture.
    image.fill(colour);
    return image;
}

//! A projection by its name: "Equirectangular", "Mercator", "Polar" or "Azimuthal".
Geometry::Projection* projectionNamed(const QString& name)
{
    if (name == QLatin1String("Mercator"))
        return new Geometry::MercatorProjection;
    if (name == QLatin1String("Polar"))
        return new Geometry::PolarProjection;
    if (name == QLatin1String("Azimuthal"))
        return new Geometry::AzimuthalProjection;
    // Any name not matched above also ends here, a misspelt one included. The caller takes
    // ownership of the new projection in every branch.
    return new Geometry::EquirectangularProjection;
}

/*
 * A shown 400 x 300 view over a world scene on a map (the equirectangular one unless told), set
 * up as the controller does (scene, overlay text, updater), with recording handlers and a clock
 * the test sets. The scroll bars stay hidden, so that the viewport keeps its size whatever the
 * zoom.
 */
struct Map
{
    // Declared before the scene because the scene is built on its raw pointer: members are made in
    // the order of declaration and destroyed in reverse, so the projection is there for the
    // scene's whole life.
    std::unique_ptr<Geometry::Projection> projection;
    Carto::Updater updater{Carto::SurfaceMode};
    // The program never deletes the scene; here it goes after the view.
    std::unique_ptr<Graphics::WorldScene> scene;
    std::unique_ptr<WorldView> view;
    // Both handlers write here. It is declared after the view and would be destroyed before it,
    // which is why the destructor removes the view by hand.
    QStringList log;
    // The time, in milliseconds, that the view's frame rate clock reads. It moves only when a test
    // sets it.
    qint64 now = 0;
    // The view owns both handlers once setHandlers() has run. These pointers are for scripting and
    // checking them, and dangle after releaseHandlers().
    RecordingEditor* editor = nullptr;
    RecordingMeasures* measures = nullptr;

    // Follows an order the view needs: the scene before createOverlayText(), which throws without
    // one, and the handlers before setUpdater(), which initialises them. The map starts in fit
    // mode, in the normal manipulation mode and with an empty log.
    explicit Map(const QString& projectionName = QStringLiteral("Equirectangular"))
        : projection(projectionNamed(projectionName))
        , scene(std::make_unique<Graphics::WorldScene>(projection.get()))
        , view(std::make_unique<WorldView>())
    {
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(400, 300);
        view->setScene(scene.get());
        view->createOverlayText();
        editor = new RecordingEditor(QStringLiteral("editor"), &log);
        measures = new RecordingMeasures(QStringLiteral("measures"), &log);
        view->setHandlers(editor, measures);
        // The lambda holds the address of this Map and reads the time at each call. That stays
        // valid because a Map can be neither copied nor moved: it has unique_ptr members and a
        // destructor of its own.
        view->setFrameRateClock([this]() { return now; });
        view->setUpdater(&updater);
        view->show();
        // Tests that paint or read the viewport's size need the window on screen. The check ends
        // the whole run, because a QVERIFY here would only return from the constructor and let the
        // test go on with a half-made map.
        if (!QTest::qWaitForWindowExposed(view.get(), Deadline::generousMs))
            qFatal("the view was not shown");
        // Drops the calls made during set-up, such as those of setUpdater(), so that a test sees
        // only what it caused itself.
        log.clear();
    }
    // The view goes first, while the log, the scene and the updater still exist. It takes its
    // handlers with it, and they hold a pointer to the log; the default order of destruction would
    // end the log before them.
    ~Map() { view.reset(); }

    QWidget* viewport() const { return view->viewport(); }
    // QRect counts its right and bottom edges inside, so a 400 x 300 rectangle has its centre at
    // (199, 149).
    QPoint centre() const { return viewport()->rect().center(); }
    // Pixels per scene unit. The horizontal factor stands for both axes, since the view scales
    // them alike, which zoom() checks.
    double scale() const { return view->transform().m11(); }
    QPoint scroll() const { return QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()); }

    // The event goes to the viewport, where QGraphicsView takes its mouse input, and not to the
    // view itself. sendEvent() delivers it directly, so its effects are there when this returns,
    // and the event can live on the stack.
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, viewport()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(viewport(), &event);
    }
    void press(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        // While a button goes down, Qt already counts it among the buttons held, so it is passed
        // twice.
        mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    void drag(const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A move is caused by no button, yet the left one is held. The view can tell a drag from a
        // hover only by this second value.
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    void hover(const QPoint& to) { mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::NoButton); }
    void release(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        // At the release the button is no longer among those held, hence NoButton for the state.
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }
    void click(const QPoint& at)
    {
        press(at);
        release(at);
    }
    // Keys go to the view and not to the viewport. Pressing Control carries its own modifier and
    // releasing it does not, so the modifiers describe the state after the event.
    void key(QEvent::Type type, int key, bool autoRepeat = false)
    {
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Control && type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier;
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(view.get(), &event);
    }
    void wheel(int delta) { wheelAt(centre(), delta); }
    // The delta is an angle in eighths of a degree, 120 for one notch of a usual wheel, and
    // positive means zooming in. The pixel delta is left empty, so the view has only the angle to
    // go by.
    void wheelAt(const QPoint& at, int delta)
    {
        QWheelEvent event(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }
    // One paint of the viewport, now.
    void paint() { viewport()->repaint(); }

    // Zoomed in on the middle of the map, so that the scroll bars can move both ways.
    void zoomIn(double scale = 1000.0)
    {
        // Without the zoom-out check, so the scale is taken as given. This also leaves fit mode,
        // which several tests rely on. At 1000 pixels per unit the 2 x 1 map is 2000 x 1000
        // pixels, far larger than the 400 x 300 view.
        view->setScale(scale, false);
        // The map spans 0 to 2 across and 0 to 1 down, so this is its middle.
        view->centerOn(1.0, 0.5);
    }

    // The scene owns the icon from addItem() on. A test may still delete it, since a graphics item
    // takes itself out of its scene when it is destroyed.
    Graphics::IconItem* addIcon(const QPointF& at, qreal z = 0.0)
    {
        auto* icon = new Graphics::IconItem(nullptr);
        icon->setImage(plainImage(16, 16, Qt::red));
        icon->setPos(at);
        icon->setZValue(z);
        scene->addItem(icon);
        return icon;
    }
    // A view point on the icon's image (anchored at its top-left corner).
    QPoint onIcon(const QGraphicsItem* icon) const { return view->mapFromScene(icon->pos()) + QPoint(8, 8); }
};

// The scale the view's own fit gives now (the view is left fitted).
double fitScaleOf(WorldView& view)
{
    // This changes the view. A caller that wants to compare the scale shown before must read it
    // first.
    view.slotZoomFit();
    return view.transform().m11();
}

// Exposes the paint of a view that has no scene.
class SceneLessView : public WorldView
{
public:
    using WorldView::paintEvent;
};

} // namespace

// Qt Test runs each private slot as a test. Where a slot with the same name plus _data exists, it
// runs first and fills a table, and the test then runs once for each row. A new test must
// therefore be declared among the private slots to be run at all.
class tst_WorldView : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void paintWithoutSceneThrows();
    void flashText();

    void zoom_data();
    void zoom();
    void zoomOutCheck_data();
    void zoomOutCheck();
    void zoomKeepsThePointUnderTheMouse_data();
    void zoomKeepsThePointUnderTheMouse();
    void zoomAfterTheViewChangedElsewhere_data();
    void zoomAfterTheViewChangedElsewhere();
    void resizeKeepsFit();
    void resizeAfterAnExplicitScale();
    void scaleRefusals_data();
    void scaleRefusals();
    void setViewInfos_data();
    void setViewInfos();
    void setViewInfosLeavesFitMode();

    void setUpdaterSelectsNormalModeThenInitialises();
    void modeSwitching_data();
    void modeSwitching();
    void keys_data();
    void keys();
    void controlKey_data();
    void controlKey();
    void statusTextRelayed();

    void pressRouting_data();
    void pressRouting();
    void dragThreshold_data();
    void dragThreshold();
    void centreDragRequestsEveryStep();
    void releasingControlEndsACentreDrag();
    void draggedItemBlocksDrags_data();
    void draggedItemBlocksDrags();
    void pinch_data();
    void pinch();

    void clickFollows_data();
    void clickFollows();
    void clickFollowsTopmostCentrable();
    void followedItemStaysCentred();

    void pickedCoordinates_data();
    void pickedCoordinates();
    void contextMenu_data();
    void contextMenu();

    void foregroundClearsFramePending();
    void levelOfDetailReportedOnChange();
    void frameRate();
    void pickToleranceFollowsZoom();
    void flashTextKeepsItsViewPlace();

    void releasedHandlersLeaveTheViewWorking();
    void destroyingTheViewDeletesItsHandlers();
};

void tst_WorldView::construction()
{
    // The window is the parent and deletes the view when the test ends, so the view must come from
    // new.
    QWidget window;
    auto* view = new WorldView(&window);
    QCOMPARE(view->parent(), &window);
    QCOMPARE(view->objectName(), QStringLiteral("worldView_"));
    QCOMPARE(view->manipulationMode(), App::NormalMode);
    QVERIFY(view->isFitMode());
    QVERIFY(!view->isFramePending());
    // The tolerance is set when the view paints, and nothing has been painted here;
    // pickToleranceFollowsZoom() covers the values after a paint.
    QCOMPARE(view->pickTolerance(), QPointF(0, 0));
    QCOMPARE(view->overlayText(), nullptr);
    // In this mode Qt does not repaint the viewport because an item changed. The last part of
    // foregroundClearsFramePending() depends on it.
    QCOMPARE(view->viewportUpdateMode(), QGraphicsView::NoViewportUpdate);
    // cacheMode() returns a set of flags and not the enumerator, so both sides are brought to int
    // for the comparison.
    QCOMPARE(int(view->cacheMode()), int(QGraphicsView::CacheBackground));
    QCOMPARE(view->transformationAnchor(), QGraphicsView::AnchorUnderMouse);
    QCOMPARE(view->focusPolicy(), Qt::WheelFocus);
    QVERIFY(view->optimizationFlags() & QGraphicsView::DontAdjustForAntialiasing);
    QVERIFY(view->renderHints() & QPainter::Antialiasing);
    QVERIFY(view->renderHints() & QPainter::SmoothPixmapTransform);
    QVERIFY(view->hasMouseTracking());
    // Qt hands touch input to a scroll area through its viewport, so the attribute has to be on
    // that widget.
    QVERIFY(view->viewport()->testAttribute(Qt::WA_AcceptTouchEvents));
    // The scene hands its first view out by a cast: the view must be a QGraphicsView first.
    QCOMPARE(static_cast<void*>(static_cast<QGraphicsView*>(view)), static_cast<void*>(view));

    // Without a scene, the overlay text has nowhere to go.
    try {
        // If this returns without throwing, QFAIL records the failure and leaves the test at once.
        view->createOverlayText();
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QStringLiteral("Invalid Scene in createOverlayText"));
    }
    QCOMPARE(view->overlayText(), nullptr);
}

void tst_WorldView::paintWithoutSceneThrows()
{
    SceneLessView view;
    QPaintEvent event(QRect(0, 0, 10, 10));
    try {
        // Called directly and not through a paint of the widget: Qt's event delivery does not
        // support exceptions passing through it, and here the exception has to arrive in this
        // function.
        view.paintEvent(&event);
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QStringLiteral("Invalid Scene in paintEvent"));
    }
}

void tst_WorldView::flashText()
{
    WorldView bare;
    bare.slotFlashText(QStringLiteral("ignored")); // before the overlay text: nothing happens

    Map map;
    Graphics::OverlayText* text = map.view->overlayText();
    QVERIFY(text);
    QCOMPARE(text->scene(), map.scene.get());
    QCOMPARE(text->defaultTextColor(), QColor(Qt::white));
    map.view->slotFlashText(QStringLiteral("<b>Acquisition</b> of signal"));
    // The tags are missing from the plain text, which shows that the item took the string as rich
    // text and not letter by letter.
    QCOMPARE(text->toPlainText(), QStringLiteral("Acquisition of signal"));
    map.view->slotFlashText(QString());
    // An empty text is how a message is taken away again; the item itself stays in the scene.
    QCOMPARE(text->toPlainText(), QString());

    // The scene owns the item; once it is gone the view no longer touches it.
    delete text;
    QCOMPARE(map.view->overlayText(), nullptr);
    map.view->slotFlashText(QStringLiteral("after"));
    // A paint after the item's deletion must also get by without it.
    map.paint();
}

void tst_WorldView::zoom_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("expected");

    // One notch multiplies the scale by 1.001 to the power of the wheel's delta: 1.001^120 is
    // about 1.12743, and 1.001^-120 about 0.88697. The zoom-in and zoom-out slots use the same
    // step as a full notch.
    const double in = 1.127429248861093;
    const double out = 0.8869736180875035;
    const double limit = WorldView::maximumScale;
    QTest::newRow("wheel one notch up") << 1000.0 << "wheel 120" << 1000.0 * in;
    QTest::newRow("wheel one notch down") << 1000.0 << "wheel -120" << 1000.0 * out;
    // The factor follows the delta smoothly and not in whole notches: 1.001^60 is about 1.0618.
    QTest::newRow("wheel, half a notch up") << 1000.0 << "wheel 60" << 1000.0 * std::pow(1.001, 60);
    QTest::newRow("zoom in") << 1000.0 << "in" << 1000.0 * in;
    QTest::newRow("zoom out") << 1000.0 << "out" << 1000.0 * out;
    QTest::newRow("zoom in at the limit is refused") << limit << "in" << limit;
    QTest::newRow("wheel up at the limit is refused") << limit << "wheel 120" << limit;
    // A step that would pass the limit is refused whole, not cut down to fit: 1.12743 / 1.1 is
    // about 1.025 times the limit, so the scale stays where it was.
    QTest::newRow("zoom in just below the limit is refused") << limit / 1.1 << "in" << limit / 1.1;
    // The limit stops only the way in; from the limit itself the view can still zoom out.
    QTest::newRow("zoom out at the limit works") << limit << "out" << limit * out;
    QTest::newRow("wheel down at the limit works") << limit << "wheel -120" << limit * out;
}

void tst_WorldView::zoom()
{
    QFETCH(double, start);
    QFETCH(QString, action);
    QFETCH(double, expected);

    Map map;
    QVERIFY(map.view->setScale(start, false));
    // The part after the blank is the wheel's delta, so "wheel -120" sends -120.
    if (action.startsWith(QLatin1String("wheel")))
        map.wheel(action.section(QLatin1Char(' '), 1).toInt());
    else if (action == QLatin1String("in"))
        map.view->slotZoomIn();
    else
        map.view->slotZoomOut();
    // The difference is taken relative to the expected scale, since the rows run from about 887 up
    // to the maximum scale, where a fixed margin would mean something else in each row.
    QVERIFY2(
        std::abs(map.scale() / expected - 1.0) < 1e-12,
        qPrintable(QStringLiteral("scale %1, expected %2").arg(map.scale(), 0, 'g', 17).arg(expected, 0, 'g', 17)));
    QCOMPARE(map.view->transform().m22(), map.view->transform().m11());
    // Even a refused step leaves fit mode off here, since setScale() at the start has already
    // ended it.
    QVERIFY(!map.view->isFitMode());
}

void tst_WorldView::zoomOutCheck_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("fits");

    // The 400 x 300 viewport shows the 2 x 1 map at about 200 pixels per unit when fitted. Below
    // 200 the map is narrower and lower than the viewport: both axes show beyond it at the
    // top-left corner. Between 200 and 300 only the vertical axis does.
    QTest::newRow("both axes beyond, set with the check") << "set" << 150.0 << true;
    // One notch out takes 210 to about 186, under the 200 of the fitted map, so both axes end up
    // beyond it and the view fits the map.
    QTest::newRow("both axes beyond, by the wheel") << "wheel" << 210.0 << true;
    QTest::newRow("both axes beyond, by zoom out") << "out" << 210.0 << true;
    QTest::newRow("one axis beyond, set with the check") << "set" << 250.0 << false;
    // 300 goes to about 266, between 200 and 300: the map is lower than the view but still wider,
    // so the check leaves it alone.
    QTest::newRow("one axis beyond, by zoom out") << "out" << 300.0 << false;
    // 100 goes up to about 113. That is still below the fitted scale, yet zooming in does not fit
    // the map.
    QTest::newRow("both axes beyond, zoom in has no check") << "in" << 100.0 << false;
    QTest::newRow("both axes beyond, set without the check") << "unchecked" << 150.0 << false;
}

void tst_WorldView::zoomOutCheck()
{
    QFETCH(QString, how);
    QFETCH(double, scale);
    QFETCH(bool, fits);

    Map map;
    // Leaves fit mode first. The view starts in it, so without this a true isFitMode() below would
    // not show that the check had done it.
    map.zoomIn();
    if (how == QLatin1String("set")) {
        map.view->setScale(scale, true);
    } else if (how == QLatin1String("unchecked")) {
        map.view->setScale(scale, false);
    } else {
        // The start scale is set without the check, so that only the step that follows can trigger
        // it.
        map.view->setScale(scale, false);
        if (how == QLatin1String("wheel"))
            map.wheel(-120);
        else if (how == QLatin1String("out"))
            map.view->slotZoomOut();
        else
            map.view->slotZoomIn();
    }
    QCOMPARE(map.view->isFitMode(), fits);
    // Read before fitScaleOf(), which fits the view and so overwrites the scale under test.
    const double shown = map.scale();
    const double fitScale = fitScaleOf(*map.view);
    if (fits)
        QCOMPARE(shown, fitScale);
    else
        QVERIFY(std::abs(shown - fitScale) > 1.0);
}

void tst_WorldView::zoomKeepsThePointUnderTheMouse_data()
{
    QTest::addColumn<QString>("projection");
    QTest::addColumn<bool>("fitted"); // from the fitted map, else from one zoomed in three times
    QTest::addColumn<QString>("how");
    QTest::addColumn<QPoint>("at");        // the mouse, in view pixels
    QTest::addColumn<bool>("rightToLeft"); // the widget laid out from right to left

    // In the 400 x 300 view, the fitted 2 x 1 maps are lower than the view until the fourth
    // notch and the 1 x 1 maps narrower than it until the third: the framework centres them on
    // that axis, and the places are chosen so that the point comes back under the mouse by the
    // tenth notch in.
    QTest::newRow("equirectangular, fitted, wheel at the centre")
        << "Equirectangular" << true << "wheel" << QPoint(200, 150) << false;
    QTest::newRow("equirectangular, fitted, wheel at Paris")
        << "Equirectangular" << true << "wheel" << QPoint(203, 96) << false;
    QTest::newRow("equirectangular, fitted, wheel left below")
        << "Equirectangular" << true << "wheel" << QPoint(61, 190) << false;
    QTest::newRow("equirectangular, zoomed, wheel near the top-left corner")
        << "Equirectangular" << false << "wheel" << QPoint(9, 7) << false;
    QTest::newRow("equirectangular, zoomed, wheel near the bottom-right corner")
        << "Equirectangular" << false << "wheel" << QPoint(391, 293) << false;
    QTest::newRow("equirectangular, zoomed, pinch off the centre")
        << "Equirectangular" << false << "pinch" << QPoint(123, 211) << false;
    QTest::newRow("mercator, fitted, wheel right of the centre")
        << "Mercator" << true << "wheel" << QPoint(260, 120) << false;
    QTest::newRow("mercator, zoomed, wheel near the left edge")
        << "Mercator" << false << "wheel" << QPoint(15, 150) << false;
    QTest::newRow("polar, fitted, wheel in the south disc") << "Polar" << true << "wheel" << QPoint(290, 160) << false;
    QTest::newRow("polar, zoomed, pinch in the north disc") << "Polar" << false << "pinch" << QPoint(100, 80) << false;
    QTest::newRow("zenith, fitted, wheel high in the east")
        << "Azimuthal" << true << "wheel" << QPoint(230, 110) << false;
    QTest::newRow("zenith, zoomed, wheel near the bottom edge")
        << "Azimuthal" << false << "wheel" << QPoint(210, 290) << false;
    // The horizontal scroll bar runs the other way: its value grows as the map moves right.
    QTest::newRow("right to left, equirectangular, zoomed, wheel near the top-left corner")
        << "Equirectangular" << false << "wheel" << QPoint(9, 7) << true;
    QTest::newRow("right to left, equirectangular, fitted, wheel left below")
        << "Equirectangular" << true << "wheel" << QPoint(61, 190) << true;
    QTest::newRow("right to left, mercator, zoomed, wheel near the left edge")
        << "Mercator" << false << "wheel" << QPoint(15, 150) << true;
    QTest::newRow("right to left, equirectangular, zoomed, pinch off the centre")
        << "Equirectangular" << false << "pinch" << QPoint(123, 211) << true;
    QTest::newRow("right to left, polar, zoomed, pinch in the north disc")
        << "Polar" << false << "pinch" << QPoint(100, 80) << true;
}

// Ten notches in and ten out (or ten pinch steps) about one mouse place: after every step, the
// scene point first under the mouse is within a pixel of it on each axis the view can scroll
// there (on an axis where the map is no longer than the view, the framework centres the map).
void tst_WorldView::zoomKeepsThePointUnderTheMouse()
{
    QFETCH(QString, projection);
    QFETCH(bool, fitted);
    QFETCH(QString, how);
    QFETCH(QPoint, at);
    QFETCH(bool, rightToLeft);

    Map map(projection);
    if (rightToLeft)
        map.view->setLayoutDirection(Qt::RightToLeft);
    map.view->slotZoomFit();
    if (!fitted) {
        // Three times the fitted scale makes the 2 x 1 map about 1200 x 600 pixels, larger than
        // the view on both axes, so both bars have a range from the first step.
        map.view->setScale(3.0 * map.scale(), false);
        // Starts off the middle: at 600 pixels per unit, 0.07 and 0.05 are 42 and 30 pixels. Of
        // scroll ranges of about 800 and 300 pixels, that leaves plenty to either side.
        map.view->centerOn(map.scene->sceneRect().center() + QPointF(0.07, -0.05));
    }
    // Taken once, before the first step. The twenty steps are all measured against this one point,
    // so small errors that add up from step to step would show.
    const QPointF kept = map.view->mapToScene(at);
    const bool pinch = how == QLatin1String("pinch");
    QStringList drift;
    int checked = 0;
    for (int step = 1; step <= 20; ++step) {
        const bool in = step <= 10;
        if (pinch) {
            // A fresh gesture for each step. It lives on the stack, as the event only refers to it
            // and is delivered before the block ends.
            QPinchGesture gesture;
            gesture.setChangeFlags(QPinchGesture::ScaleFactorChanged);
            // 0.8 is the inverse of 1.25, so ten steps out undo ten steps in, as with the wheel's
            // notches.
            gesture.setScaleFactor(in ? 1.25 : 0.8);
            // A pinch reports its centre in screen coordinates, unlike the wheel event, which
            // carries the place in the viewport too.
            gesture.setCenterPoint(QPointF(map.viewport()->mapToGlobal(at)));
            QGestureEvent event(QList<QGesture*>{&gesture});
            // Gesture events are sent to the view, not to its viewport.
            QApplication::sendEvent(map.view.get(), &event);
        } else {
            map.wheelAt(at, in ? 120 : -120);
        }
        // Mapped through the transform to keep the fraction of a pixel; mapFromScene() would round
        // to whole pixels and hide part of the drift.
        const QPointF now = map.view->viewportTransform().map(kept);
        const QScrollBar* bars[] = {map.view->horizontalScrollBar(), map.view->verticalScrollBar()};
        // Pixels the point has moved away from the mouse, positive to the right and downwards, in
        // the same order as the bars.
        const double off[] = {now.x() - at.x(), now.y() - at.y()};
        for (int axis = 0; axis < 2; ++axis) {
            const QScrollBar* bar = bars[axis];
            // At a bar's end the map's edge is at the view's: the point cannot come any nearer.
            if (bar->value() <= bar->minimum() || bar->value() >= bar->maximum())
                continue;
            // Counts the axes really measured, so that a row in which every bar stood at an end
            // could not pass unnoticed in the zoomed-in cases.
            ++checked;
            if (std::abs(off[axis]) > 1.0)
                drift << QStringLiteral("step %1: %2 px %3")
                             .arg(step)
                             .arg(off[axis], 0, 'f', 2)
                             .arg(axis ? "down" : "right");
        }
        // After ten steps in, the map is at its largest, and both bars must be clear of their
        // ends. If one is not, the mouse place is badly chosen and the loop above has skipped the
        // very case it is for.
        if (step == 10 && (bars[0]->value() <= bars[0]->minimum() || bars[0]->value() >= bars[0]->maximum() ||
                           bars[1]->value() <= bars[1]->minimum() || bars[1]->value() >= bars[1]->maximum()))
            drift << QStringLiteral("ten steps in: a scroll bar at its end, the place proves nothing");
    }
    QVERIFY2(drift.isEmpty(), qPrintable(drift.join(QStringLiteral("; "))));
    // The zoomed-in rows can scroll both ways at every step.
    if (!fitted)
        QCOMPARE(checked, 40);
}

void tst_WorldView::zoomAfterTheViewChangedElsewhere_data()
{
    QTest::addColumn<double>("zoom");    // the start, in times the fitted scale
    QTest::addColumn<int>("firstNotch"); // the wheel's delta at the first notch, at (170, 120)
    QTest::addColumn<QString>("between");
    QTest::addColumn<QPoint>("at"); // the mouse at the second notch, one notch in
    // The scale changes, the scroll bars are where they were: only the scale tells that the
    // point the first notch kept is no longer under the mouse.
    QTest::newRow("a stored scale, the scroll values as they were") << 3.0 << 120 << "stored scale" << QPoint(170, 120);
    QTest::newRow("the scale set again, the scroll bars put back") << 3.0 << -120 << "scale" << QPoint(170, 120);
    // A notch out shows beyond the map at the top left: the check fits it, and the scroll bars,
    // without a range before as after, stay at 0.
    QTest::newRow("the fit of the zoom-out check") << 1.07 << -120 << "nothing" << QPoint(170, 120);
    // One notch out of the fitted scale gives about 0.887 times that scale, and 1.07 gives about
    // 0.949. Both are under 1, so the check fits the map in both rows.
    QTest::newRow("the fit of the zoom-out check, from the fitted map") << 1.0 << -120 << "nothing" << QPoint(170, 120);
    QTest::newRow("the view scrolled") << 3.0 << 120 << "scrolled" << QPoint(170, 120);
    QTest::newRow("the mouse elsewhere") << 3.0 << 120 << "nothing" << QPoint(230, 160);
}

// A notch after the view changed by other means than the wheel at that place keeps the point
// now under the mouse, not the one the notch before kept.
void tst_WorldView::zoomAfterTheViewChangedElsewhere()
{
    QFETCH(double, zoom);
    QFETCH(int, firstNotch);
    QFETCH(QString, between);
    QFETCH(QPoint, at);

    Map map;
    map.view->slotZoomFit();
    if (zoom != 1.0) {
        map.view->setScale(zoom * map.scale(), false);
        // Off the middle, as in the test before, so that the bars have room both ways.
        map.view->centerOn(map.scene->sceneRect().center() + QPointF(0.07, -0.05));
    }
    const QPoint first(170, 120);
    map.wheelAt(first, firstNotch);
    // The state after the first notch is what the change in between starts from, and what the
    // guard below compares with.
    const QPoint scroll = map.scroll();
    const double scale = map.scale();
    if (between == QLatin1String("stored scale")) {
        map.view->setViewInfos(1.3 * scale, scroll.x(), scroll.y());
    } else if (between == QLatin1String("scale")) {
        // This moves the scroll bars as well, so the two lines that follow put them back. The
        // larger scale only widens their ranges, so the old values can still be reached.
        map.view->setScale(1.3 * scale, false);
        map.view->horizontalScrollBar()->setValue(scroll.x());
        map.view->verticalScrollBar()->setValue(scroll.y());
    } else if (between == QLatin1String("scrolled")) {
        map.view->horizontalScrollBar()->setValue(scroll.x() + 37);
        map.view->verticalScrollBar()->setValue(scroll.y() - 23);
    }
    if (between == QLatin1String("scrolled"))
        QVERIFY(map.scroll() != scroll);
    else
        QCOMPARE(map.scroll(), scroll);

    // Taken after the change, so this is the point the second notch must hold, whatever the first
    // one kept.
    const QPointF kept = map.view->mapToScene(at);
    map.wheelAt(at, 120);
    const QPointF now = map.view->viewportTransform().map(kept);
    const QScrollBar* bars[] = {map.view->horizontalScrollBar(), map.view->verticalScrollBar()};
    const double off[] = {now.x() - at.x(), now.y() - at.y()};
    int checked = 0;
    for (int axis = 0; axis < 2; ++axis) {
        // At a bar's end the map's edge is at the view's: the point cannot come any nearer.
        if (bars[axis]->value() <= bars[axis]->minimum() || bars[axis]->value() >= bars[axis]->maximum())
            continue;
        ++checked;
        // Only one notch lies between the two measurements, and the bars move by whole pixels, so
        // half a pixel is the most that rounding can leave.
        QVERIFY2(std::abs(off[axis]) <= 0.5,
                 qPrintable(QStringLiteral("%1 px %2").arg(off[axis], 0, 'f', 2).arg(axis ? "down" : "right")));
    }
    // From the fitted map, one notch in makes it about 451 pixels wide but only 225 high. Only the
    // horizontal axis can then be measured, and one is enough.
    QVERIFY2(checked > 0, "both scroll bars at an end: the place proves nothing");
}

void tst_WorldView::resizeKeepsFit()
{
    Map map;
    QVERIFY(map.view->isFitMode());
    map.view->resize(800, 300);
    // The viewport may get its new size later than the call, so the test waits for it. 700 is
    // safely between the old width and the new one.
    QVERIFY(QTest::qWaitFor([&]() { return map.viewport()->width() > 700; }, Deadline::generousMs));
    QVERIFY(map.view->isFitMode());
    // Read before fitScaleOf() on the next line, which would fit the view itself and make the two
    // agree in any case.
    const double fitted = map.scale();
    QCOMPARE(fitted, fitScaleOf(*map.view));
    // In 800 x 300 the height is what limits the 2 x 1 map, at about 300 pixels per unit against
    // about 200 before. A scale left from the old size would fail here.
    QVERIFY(fitted > 250.0);
    // The whole map is in sight.
    const QRect shown = map.view->mapFromScene(QRectF(0, 0, 2, 1)).boundingRect();
    QVERIFY2(map.viewport()->rect().contains(shown),
             qPrintable(QStringLiteral("%1 %2").arg(shown.width()).arg(shown.height())));
}

void tst_WorldView::resizeAfterAnExplicitScale()
{
    Map map;
    map.zoomIn(1000.0);
    map.view->resize(600, 400);
    QVERIFY(QTest::qWaitFor([&]() { return map.viewport()->width() > 500; }, Deadline::generousMs));
    QVERIFY(!map.view->isFitMode());
    // Outside fit mode a resize changes how much of the map is seen, not its scale.
    QCOMPARE(map.scale(), 1000.0);
    // The scroll range follows the new viewport: the map's right edge can still be reached, and
    // no further.
    QScrollBar* horizontal = map.view->horizontalScrollBar();
    horizontal->setValue(horizontal->maximum());
    // With a 2000 pixel map and a viewport 600 wide the bar ends at 1400, and 1400 + 600 is 2000
    // pixels, or 2.0 in the scene. The x used is one past the last pixel, which is where the map's
    // edge lies.
    QCOMPARE(map.view->mapToScene(QPoint(map.viewport()->width(), 0)).x(), 2.0);
}

void tst_WorldView::scaleRefusals_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("setScale");
    QTest::addColumn<bool>("ifAllowed");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("2") << 2.0 << true << true;
    QTest::newRow("the limit") << WorldView::maximumScale << true << true;
    // The one row where the two functions differ: setScale() takes a scale above the limit,
    // setScaleIfAllowed() does not. The lower end and the values that are not finite are refused
    // by both.
    QTest::newRow("above the limit") << 4e8 << true << false;
    QTest::newRow("the smallest scale") << WorldView::minimumScale << true << true;
    QTest::newRow("below the smallest scale the map is under a pixel") << 0.5 << false << false;
    QTest::newRow("1e-200 leaves the map black") << 1e-200 << false << false;
    QTest::newRow("a subnormal scale leaves the transform singular") << 1e-320 << false << false;
    QTest::newRow("the smallest subnormal") << 4.9e-324 << false << false;
    QTest::newRow("0 would make the transform singular") << 0.0 << false << false;
    QTest::newRow("-1 would mirror the map") << -1.0 << false << false;
    QTest::newRow("NaN") << std::nan("") << false << false;
    QTest::newRow("infinity") << inf << false << false;
    QTest::newRow("minus infinity") << -inf << false << false;
}

void tst_WorldView::scaleRefusals()
{
    QFETCH(double, scale);
    QFETCH(bool, setScale);
    QFETCH(bool, ifAllowed);

    // Each function gets a map of its own, so that a refusal is judged against an untouched scale
    // of 1000.
    for (bool viaIfAllowed : {false, true}) {
        Map map;
        map.zoomIn(1000.0);
        const bool result = viaIfAllowed ? map.view->setScaleIfAllowed(scale, false) : map.view->setScale(scale, false);
        const bool expected = viaIfAllowed ? ifAllowed : setScale;
        QCOMPARE(result, expected);
        // A refused scale must leave the old one fully in place, not something in between.
        QCOMPARE(map.scale(), expected ? scale : 1000.0);
        // The view turns pixels into scene points with the inverse of this transform, so a
        // singular one would break every mapping of the mouse.
        QVERIFY(map.view->transform().isInvertible());
    }
}

void tst_WorldView::setViewInfos_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("horizontal");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<double>("expectedScale");
    // -1 for the scroll bar's maximum, -2 for the value it had before
    QTest::addColumn<int>("expectedHorizontal");
    QTest::addColumn<int>("expectedVertical");

    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // The view starts at the scale 1000 (a 2000 x 1000 pixel map) scrolled to (123, 45).
    QTest::newRow("stored view (2, 100.9, -3.7): the bars keep within their ranges")
        << 2.0 << 100.9 << -3.7 << 2.0 << 0 << 0;
    // The fraction is cut off, not rounded: 100.9 gives 100 and 250.7 gives 250.
    QTest::newRow("stored view zoomed in: values truncated") << 1000.0 << 100.9 << 250.7 << 1000.0 << 100 << 250;
    QTest::newRow("negative scroll value clamped by the bar") << 1000.0 << -3.7 << 10.0 << 1000.0 << 0 << 10;
    // Here the limit counts, as it does in setScaleIfAllowed(). The scale and the scroll values
    // are judged apart, so a refused scale does not hold back the scroll.
    QTest::newRow("scale above the limit kept, scroll applied") << 4e8 << 10.0 << 10.0 << 1000.0 << 10 << 10;
    QTest::newRow("scale 0 refused") << 0.0 << 10.0 << 20.0 << 1000.0 << 10 << 20;
    QTest::newRow("subnormal scale refused") << 4.9e-324 << 10.0 << 20.0 << 1000.0 << 10 << 20;
    QTest::newRow("scale 1e-200 refused") << 1e-200 << 10.0 << 20.0 << 1000.0 << 10 << 20;
    QTest::newRow("scale -1 refused") << -1.0 << 10.0 << 20.0 << 1000.0 << 10 << 20;
    QTest::newRow("scale NaN refused") << nan << 10.0 << 20.0 << 1000.0 << 10 << 20;
    QTest::newRow("scale infinity refused") << inf << 10.0 << 20.0 << 1000.0 << 10 << 20;
    // 1e300 does not fit an int, and converting it would be undefined in C++, so it has to be
    // brought into range beforehand. It ends at the bar's maximum, and -1e300 at 0.
    QTest::newRow("scroll 1e300 clamped") << 1000.0 << 1e300 << -1e300 << 1000.0 << -1 << 0;
    // Infinity names no place, so that bar keeps its 123, while the other axis still takes its 30.
    QTest::newRow("scroll infinity skipped") << 1000.0 << inf << 30.0 << 1000.0 << -2 << 30;
    QTest::newRow("scroll NaN skipped") << 1000.0 << nan << nan << 1000.0 << -2 << -2;
}

void tst_WorldView::setViewInfos()
{
    QFETCH(double, scale);
    QFETCH(double, horizontal);
    QFETCH(double, vertical);
    QFETCH(double, expectedScale);
    QFETCH(int, expectedHorizontal);
    QFETCH(int, expectedVertical);

    Map map;
    map.view->setScale(1000.0, false);
    QScrollBar* hBar = map.view->horizontalScrollBar();
    QScrollBar* vBar = map.view->verticalScrollBar();
    hBar->setValue(123);
    vBar->setValue(45);
    // Makes sure that both start values lay within the bars' ranges; the rows that expect the old
    // value rely on it.
    QCOMPARE(map.scroll(), QPoint(123, 45));

    map.view->setViewInfos(scale, horizontal, vertical);
    QCOMPARE(map.scale(), expectedScale);
    QVERIFY(!map.view->isFitMode());
    // Resolves the two markers of the table; the maximum depends on the viewport's size and so
    // cannot be written there as a number.
    QCOMPARE(hBar->value(), expectedHorizontal == -1   ? hBar->maximum()
                            : expectedHorizontal == -2 ? 123
                                                       : expectedHorizontal);
    QCOMPARE(vBar->value(), expectedVertical == -1 ? vBar->maximum() : expectedVertical == -2 ? 45 : expectedVertical);
    // The map is still there and can be zoomed.
    QVERIFY(map.view->transform().isInvertible());
    // A notch in must enlarge the map from any scale the call left, the small 2.0 (to about 2.25)
    // included.
    map.wheel(120);
    QVERIFY(map.scale() > expectedScale);
}

void tst_WorldView::setViewInfosLeavesFitMode()
{
    Map map;
    QVERIFY(map.view->isFitMode());
    const double fitScale = map.scale();
    // The scale is above the limit and refused, but the call itself still ends fit mode. The scale
    // therefore stays at the fitted value without being tied to the window's size any more.
    map.view->setViewInfos(4e8, 10, 10);
    QVERIFY(!map.view->isFitMode());
    QCOMPARE(map.scale(), fitScale);
}

void tst_WorldView::setUpdaterSelectsNormalModeThenInitialises()
{
    Map map;
    // Starting from a measure mode makes the return to normal mode visible in the log; from normal
    // mode it would be the editor that is switched off and on.
    map.view->setManipulationMode(App::ChainedMeasureMode);
    map.log.clear();
    QSignalSpy modes(map.view.get(), &WorldView::sigManipulationModeChanged);
    Carto::Updater other(Carto::SurfaceMode);
    map.view->setUpdater(&other);
    // The mode switch comes first and the initialisation after it, editor before measures. Both
    // handlers are initialised, not just the active one.
    QCOMPARE(map.log,
             QStringList({"measures.setActive(false)", "editor.setActive(true)", "editor.init", "measures.init"}));
    QCOMPARE(modes.count(), 1);
    // The signal carries the old mode first and the new one second.
    QCOMPARE(modes.at(0).at(1).value<ManipulationMode>(), App::NormalMode);
    // QCOMPARE needs the same type on both sides, and the handler was given the view as a
    // QGraphicsView.
    QCOMPARE(map.editor->initView, static_cast<QGraphicsView*>(map.view.get()));
    QCOMPARE(map.editor->initUpdater, &other);
    QCOMPARE(map.measures->initView, static_cast<QGraphicsView*>(map.view.get()));
    QCOMPARE(map.measures->initUpdater, &other);
}

void tst_WorldView::modeSwitching_data()
{
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("finalMode");

    // Modes appear as numbers in these tables: 0 and 1 belong to the editor, 2 to 4 to the
    // measures. Each switch turns the current handler off and the new one on, even if they are the
    // same, and is signalled even if the mode does not change.
    QTest::newRow("normal again re-activates the editor")
        << QList<int>{0} << QStringList{"0->0"} << QStringList{"editor.setActive(false)", "editor.setActive(true)"}
        << 0;
    QTest::newRow("the same measure mode again") << QList<int>{2, 2} << QStringList{"0->2", "2->2"}
                                                 << QStringList{"editor.setActive(false)", "measures.setActive(true)",
                                                                "measures.setActive(false)", "measures.setActive(true)"}
                                                 << 2;
    QTest::newRow("edit mode is the editor's") << QList<int>{1} << QStringList{"0->1"}
                                               << QStringList{"editor.setActive(false)", "editor.setActive(true)"} << 1;
    QTest::newRow("between measure modes") << QList<int>{3, 4} << QStringList{"0->3", "3->4"}
                                           << QStringList{"editor.setActive(false)", "measures.setActive(true)",
                                                          "measures.setActive(false)", "measures.setActive(true)"}
                                           << 4;
    // Going from 0 to 5 switches the editor off and nothing on; going back from 5 to 0 finds
    // nothing to switch off. That leaves two calls for two switches.
    QTest::newRow("a mode above 4 leaves no handler")
        << QList<int>{5, 0} << QStringList{"0->5", "5->0"}
        << QStringList{"editor.setActive(false)", "editor.setActive(true)"} << 0;
}

void tst_WorldView::modeSwitching()
{
    QFETCH(QList<int>, modes);
    QFETCH(QStringList, emitted);
    QFETCH(QStringList, calls);
    QFETCH(int, finalMode);

    Map map;
    QSignalSpy spy(map.view.get(), &WorldView::sigManipulationModeChanged);
    for (int mode : modes)
        map.view->setManipulationMode(ManipulationMode(mode));
    QStringList seen;
    // Builds "old->new" from the two arguments of each signal, in the order they were emitted.
    for (const QList<QVariant>& arguments : spy)
        seen << QStringLiteral("%1->%2")
                    .arg(int(arguments.at(0).value<ManipulationMode>()))
                    .arg(int(arguments.at(1).value<ManipulationMode>()));
    QCOMPARE(seen, emitted);
    QCOMPARE(map.log, calls);
    QCOMPARE(int(map.view->manipulationMode()), finalMode);
}

void tst_WorldView::keys_data()
{
    QTest::addColumn<QList<int>>("modes");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("pendingCancels");
    QTest::addColumn<QList<int>>("consumed");
    QTest::addColumn<int>("finalMode");
    QTest::addColumn<QStringList>("calls");

    const int esc = Qt::Key_Escape;
    const int space = Qt::Key_Space;
    // Space returns to the mode before the current one. With none before, that is normal mode,
    // which is still selected afresh and so switches the editor off and on. The handler is asked
    // about the key first, but not for a cancel, which belongs to Escape.
    QTest::newRow("Space before any other mode selects normal")
        << QList<int>{} << QList<int>{space} << false << 0 << QList<int>{} << 0
        << QStringList{"editor.keyPress(Space)", "editor.setActive(false)", "editor.setActive(true)"};
    // Mode 3 is the one before 0, so Space goes back to it, and the measures take over from the
    // editor.
    QTest::newRow("Space after modes 3 then 0 selects 3")
        << QList<int>{3, 0} << QList<int>{space} << false << 0 << QList<int>{} << 3
        << QStringList{"editor.keyPress(Space)", "editor.setActive(false)", "measures.setActive(true)"};
    QTest::newRow("Escape with a measure in progress only cancels it")
        << QList<int>{2} << QList<int>{esc} << false << 1 << QList<int>{} << 2 << QStringList{"measures.cancel"};
    // The first Escape uses up the single pending cancel and goes no further. The second gets
    // false from the cancel, is then offered as a key press, is not consumed and so selects normal
    // mode.
    QTest::newRow("Escape cancels first, then selects normal")
        << QList<int>{2} << QList<int>{esc, esc} << false << 1 << QList<int>{} << 0
        << QStringList{"measures.cancel", "measures.cancel", "measures.keyPress(Escape)", "measures.setActive(false)",
                       "editor.setActive(true)"};
    QTest::newRow("Escape the handler consumes") << QList<int>{4} << QList<int>{esc} << false << 0 << QList<int>{esc}
                                                 << 4 << QStringList{"measures.cancel", "measures.keyPress(Escape)"};
    QTest::newRow("Space the handler consumes") << QList<int>{3, 0} << QList<int>{space} << false << 0
                                                << QList<int>{space} << 0 << QStringList{"editor.keyPress(Space)"};
    // The log stays empty: a key held down is not even offered to the handler, so holding Escape
    // cannot cancel and then leave the mode in one go.
    QTest::newRow("auto-repeated Escape reaches nobody")
        << QList<int>{2} << QList<int>{esc} << true << 0 << QList<int>{} << 2 << QStringList{};
    // Mode 7 has no handler to ask, so Escape acts at once and the editor's activation is the only
    // call.
    QTest::newRow("Escape without a handler selects normal")
        << QList<int>{7} << QList<int>{esc} << false << 0 << QList<int>{} << 0 << QStringList{"editor.setActive(true)"};
    QTest::newRow("another key changes no mode")
        << QList<int>{2} << QList<int>{int(Qt::Key_A)} << false << 0 << QList<int>{} << 2
        << QStringList{QStringLiteral("measures.keyPress(%1)").arg(int(Qt::Key_A))};
}

void tst_WorldView::keys()
{
    QFETCH(QList<int>, modes);
    QFETCH(QList<int>, keys);
    QFETCH(bool, autoRepeat);
    QFETCH(int, pendingCancels);
    QFETCH(QList<int>, consumed);
    QFETCH(int, finalMode);
    QFETCH(QStringList, calls);

    Map map;
    for (int mode : modes)
        map.view->setManipulationMode(ManipulationMode(mode));
    // Only the measures get pending cancels; the rows that use them start in a measure mode.
    map.measures->pendingCancels = pendingCancels;
    map.measures->consumedKeys = consumed;
    map.editor->consumedKeys = consumed;
    // Removes the calls that came from selecting the starting modes.
    map.log.clear();
    for (int key : keys)
        map.key(QEvent::KeyPress, key, autoRepeat);
    QCOMPARE(int(map.view->manipulationMode()), finalMode);
    QCOMPARE(map.log, calls);
}

void tst_WorldView::controlKey_data()
{
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<int>("cursor");

    QTest::newRow("Control shows the drag cursor") << false << int(Qt::SizeAllCursor);
    QTest::newRow("Control the handler consumes") << true << int(Qt::ArrowCursor);
}

void tst_WorldView::controlKey()
{
    QFETCH(bool, consumed);
    QFETCH(int, cursor);

    Map map;
    // Sets a known cursor, so that an arrow afterwards means the key changed nothing.
    map.view->setViewCursor(Qt::ArrowCursor);
    if (consumed)
        map.editor->consumedKeys = {Qt::Key_Control};
    map.key(QEvent::KeyPress, Qt::Key_Control);
    QCOMPARE(int(map.viewport()->cursor().shape()), cursor);
    QCOMPARE(map.view->manipulationMode(), App::NormalMode);
}

void tst_WorldView::statusTextRelayed()
{
    Map map;
    QSignalSpy status(map.view.get(), &WorldView::sigStatusBar);
    map.editor->say(QStringLiteral("Point copied"), 3);
    // The measures are not the active handler in normal mode, yet their text is passed on as well:
    // the relay does not depend on the mode.
    map.measures->say(QStringLiteral("Distance"), 0);
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(0), QList<QVariant>({QStringLiteral("Point copied"), 3}));
    QCOMPARE(status.at(1), QList<QVariant>({QStringLiteral("Distance"), 0}));
}

void tst_WorldView::pressRouting_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<bool>("reachesScene");

    // A press that reaches the scene clears its selected item.
    QTest::newRow("left, not consumed") << int(Qt::LeftButton) << int(Qt::NoModifier) << false << true;
    QTest::newRow("left, consumed") << int(Qt::LeftButton) << int(Qt::NoModifier) << true << false;
    QTest::newRow("left with Control never reaches it")
        << int(Qt::LeftButton) << int(Qt::ControlModifier) << false << false;
    QTest::newRow("left with Shift, not consumed") << int(Qt::LeftButton) << int(Qt::ShiftModifier) << false << true;
    QTest::newRow("right, not consumed") << int(Qt::RightButton) << int(Qt::NoModifier) << false << true;
    QTest::newRow("right, consumed") << int(Qt::RightButton) << int(Qt::NoModifier) << true << false;
}

void tst_WorldView::pressRouting()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(bool, consumed);
    QFETCH(bool, reachesScene);

    Map map;
    Graphics::IconItem* icon = map.addIcon(QPointF(0.2, 0.2));
    // The selection is the probe: it is gone after the press if, and only if, the scene received
    // it.
    map.scene->setSelectedItem(icon);
    map.editor->consumesPress = consumed;
    // Well away from the icon, so the press cannot select it again.
    const QPoint empty = map.view->mapFromScene(QPointF(1.5, 0.8));
    map.press(empty, Qt::KeyboardModifiers(modifiers), Qt::MouseButton(button));
    QCOMPARE(map.log, QStringList{"editor.press"});
    QCOMPARE(map.scene->getSelectedItem() == nullptr, reachesScene);
}

void tst_WorldView::dragThreshold_data()
{
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("drags");

    // The distance is the Manhattan length, and a drag needs more than 10: (6, -4) makes 10 and is
    // still a click, (-6, 5) makes 11 and drags.
    QTest::newRow("10 px straight neither pans") << QPoint(10, 0) << false << false;
    QTest::newRow("10 px Manhattan neither pans") << QPoint(6, -4) << false << false;
    QTest::newRow("11 px pans") << QPoint(-6, 5) << false << true;
    QTest::newRow("11 px straight pans") << QPoint(0, 11) << false << true;
    QTest::newRow("10 px with Control moves no centre") << QPoint(-5, 5) << true << false;
    QTest::newRow("11 px with Control moves the centre") << QPoint(11, 0) << true << true;
}

void tst_WorldView::dragThreshold()
{
    QFETCH(QPoint, step);
    QFETCH(bool, control);
    QFETCH(bool, drags);

    Map map;
    // On a fitted map the bars would have no room, and a pan could not be told from a click.
    map.zoomIn();
    QSignalSpy centre(map.view.get(), &WorldView::sigUpdateProjectionCenter);
    const QPoint start = map.scroll();
    const QPoint from = map.centre();
    const Qt::KeyboardModifiers modifiers = control ? Qt::ControlModifier : Qt::NoModifier;
    map.press(from, modifiers);
    map.drag(from + step, modifiers);
    map.release(from + step, modifiers);

    const bool pans = drags && !control;
    // The map follows the mouse, so the bars go the other way. The whole step counts, not just the
    // part over the threshold: (-6, 5) adds 6 to the horizontal bar and takes 5 from the vertical
    // one.
    QCOMPARE(map.scroll(), pans ? start - step : start);
    QCOMPARE(centre.count(), drags && control ? 1 : 0);
    // After a drag the handler does not see the release.
    QCOMPARE(map.log.contains(QStringLiteral("editor.release")), !drags);
    QCOMPARE(int(map.viewport()->cursor().shape()), int(Qt::ArrowCursor));
}

void tst_WorldView::centreDragRequestsEveryStep()
{
    Map map;
    map.zoomIn();
    QSignalSpy centre(map.view.get(), &WorldView::sigUpdateProjectionCenter);
    QSignalSpy picked(map.view.get(), &WorldView::sigPickedCoordinates);
    const QPoint p = map.centre();
    // The first step of 5 pixels is under the threshold, the second, 12 from the press, is over
    // it. The last two are short steps and still count, since the threshold is only for the start.
    const QList<QPoint> steps{p + QPoint(5, 0), p + QPoint(12, 0), p + QPoint(20, 3), p + QPoint(20, 9)};
    map.press(p, Qt::ControlModifier);
    for (const QPoint& step : steps)
        map.drag(step, Qt::ControlModifier);
    QCOMPARE(int(map.viewport()->cursor().shape()), int(Qt::SizeAllCursor));
    map.release(steps.last(), Qt::ControlModifier);

    // The first request runs from the press itself and not from the 5 pixel step, so no movement
    // is lost; each later one starts where the one before ended.
    const QList<QPair<QPoint, QPoint>> expected{{p, steps[1]}, {steps[1], steps[2]}, {steps[2], steps[3]}};
    QCOMPARE(centre.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Mapping afterwards is valid because a centre drag leaves the view's scroll and scale
        // alone.
        QCOMPARE(centre.at(i).at(0).toPointF(), map.view->mapToScene(expected[i].first));
        QCOMPARE(centre.at(i).at(1).toPointF(), map.view->mapToScene(expected[i].second));
    }
    // The centre requests are the whole effect: no scroll, and no picked coordinates once moving.
    QCOMPARE(picked.count(), 2);
}

void tst_WorldView::releasingControlEndsACentreDrag()
{
    Map map;
    map.zoomIn();
    const QPoint scroll = map.scroll();
    QSignalSpy centre(map.view.get(), &WorldView::sigUpdateProjectionCenter);
    const QPoint p = map.centre();
    map.press(p, Qt::ControlModifier);
    map.drag(p + QPoint(12, 0), Qt::ControlModifier);
    QCOMPARE(centre.count(), 1);
    // Ends the drag while the left button is still down.
    map.key(QEvent::KeyRelease, Qt::Key_Control);
    QCOMPARE(int(map.viewport()->cursor().shape()), int(Qt::ArrowCursor));
    // The left button is still held and the moves are long, but Control was let go, so they
    // neither move the centre nor turn into a pan.
    map.drag(p + QPoint(30, 0));
    map.drag(p + QPoint(50, 0));
    QCOMPARE(centre.count(), 1);
    QCOMPARE(map.scroll(), scroll);

    // A handler that consumes the release keeps the drag going.
    Map other;
    other.zoomIn();
    // The view never gets to act on this key release, so its drag goes on although the later move
    // carries no Control modifier.
    other.editor->consumedKeys = {Qt::Key_Control};
    QSignalSpy otherCentre(other.view.get(), &WorldView::sigUpdateProjectionCenter);
    other.press(p, Qt::ControlModifier);
    other.drag(p + QPoint(12, 0), Qt::ControlModifier);
    other.key(QEvent::KeyRelease, Qt::Key_Control);
    other.drag(p + QPoint(30, 0));
    QCOMPARE(otherCentre.count(), 2);
}

void tst_WorldView::draggedItemBlocksDrags_data()
{
    QTest::addColumn<bool>("control");

    QTest::newRow("no pan while an item holds the mouse") << false;
    QTest::newRow("no centre move while an item holds the mouse") << true;
}

void tst_WorldView::draggedItemBlocksDrags()
{
    QFETCH(bool, control);

    Map map;
    map.zoomIn();
    // Covers 0.9 to 1.1 across and 0.4 to 0.6 down, and so lies under the middle of the view,
    // where the press lands.
    auto* held = new QGraphicsRectItem(0.9, 0.4, 0.2, 0.2);
    map.scene->addItem(held);
    // Registering the item with the scene is what blocks the view's drags; the item takes no part
    // in moving itself here.
    map.scene->addDraggedItem(held);
    const QPoint scroll = map.scroll();
    QSignalSpy centre(map.view.get(), &WorldView::sigUpdateProjectionCenter);
    const Qt::KeyboardModifiers modifiers = control ? Qt::ControlModifier : Qt::NoModifier;
    const QPoint p = map.centre();
    map.press(p, modifiers);
    // Both moves are well over the 10 pixel threshold, so only the held item can be what stops
    // them.
    map.drag(p + QPoint(30, 0), modifiers);
    map.drag(p + QPoint(60, 10), modifiers);
    QCOMPARE(map.scroll(), scroll);
    QCOMPARE(centre.count(), 0);

    // Once the item lets go, the same drag goes on.
    map.scene->removeDraggedItem(held);
    // No new press is needed: the view has kept its drag waiting, and this one move gives the
    // first pan or centre request.
    map.drag(p + QPoint(80, 10), modifiers);
    QCOMPARE(centre.count(), control ? 1 : 0);
    QCOMPARE(map.scroll() != scroll, !control);
    map.release(p + QPoint(80, 10), modifiers);
}

void tst_WorldView::pinch_data()
{
    QTest::addColumn<int>("changes");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("expectedFactor");
    QTest::addColumn<bool>("centreRequest");

    const int scaleChanged = QPinchGesture::ScaleFactorChanged;
    const int centreChanged = QPinchGesture::CenterPointChanged;
    QTest::newRow("spread and move") << (scaleChanged | centreChanged) << 1.5 << 1.5 << true;
    QTest::newRow("spread only") << scaleChanged << 1.25 << 1.25 << false;
    // Factors very close to 1 are ignored: 0.0009 away does nothing, 0.002 away, in the next row,
    // zooms. Changes inside that zone leave the scale exactly as it was.
    QTest::newRow("pinch within the dead zone") << scaleChanged << 1.0009 << 1.0 << false;
    QTest::newRow("pinch just past the dead zone") << scaleChanged << 0.998 << 0.998 << false;
    // The factor is read only if the gesture says it changed; a left-over 1.5 must not zoom.
    QTest::newRow("factor without its flag") << centreChanged << 1.5 << 1.0 << true;
    // A zero would make the scale 0, which setScale() refuses as well.
    QTest::newRow("factor 0 refused") << scaleChanged << 0.0 << 1.0 << false;
}

void tst_WorldView::pinch()
{
    QFETCH(int, changes);
    QFETCH(double, factor);
    QFETCH(double, expectedFactor);
    QFETCH(bool, centreRequest);

    Map map;
    map.zoomIn(1000.0);
    QSignalSpy centre(map.view.get(), &WorldView::sigUpdateProjectionCenter);
    const QPoint last(150, 120);
    const QPoint now(170, 131);
    QPinchGesture gesture;
    gesture.setChangeFlags(QPinchGesture::ChangeFlags(changes));
    gesture.setScaleFactor(factor);
    // The gesture's points are on the screen, a fraction off the pixel grid.
    gesture.setLastCenterPoint(QPointF(map.viewport()->mapToGlobal(last)) + QPointF(0.3, -0.2));
    gesture.setCenterPoint(QPointF(map.viewport()->mapToGlobal(now)) + QPointF(-0.4, 0.4));
    QGestureEvent event(QList<QGesture*>{&gesture});
    QVERIFY(QApplication::sendEvent(map.view.get(), &event));

    QVERIFY(std::abs(map.scale() / (1000.0 * expectedFactor) - 1.0) < 1e-12);
    QCOMPARE(centre.count(), centreRequest ? 1 : 0);
    if (centreRequest) {
        // These points are mapped with the scale as it is after the gesture, so the zoom must be
        // applied before the centre request is worked out. With 1.5, the old scale would place the
        // last point elsewhere in the scene.
        QCOMPARE(centre.at(0).at(0).toPointF(), map.view->mapToScene(last));
        QCOMPARE(centre.at(0).at(1).toPointF(), map.view->mapToScene(now));
    }
}

void tst_WorldView::clickFollows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("wobble");
    QTest::addColumn<bool>("follows");

    QTest::newRow("click in normal mode") << 0 << int(Qt::NoModifier) << QPoint(0, 0) << true;
    // The steps use the drag threshold: 3 + 7 is 10 and stays a click, 4 + 7 in the next row is 11
    // and becomes a drag, which must not select.
    QTest::newRow("click moving 10 px in normal mode") << 0 << int(Qt::NoModifier) << QPoint(3, 7) << true;
    QTest::newRow("drag of 11 px in normal mode") << 0 << int(Qt::NoModifier) << QPoint(4, 7) << false;
    QTest::newRow("click in edit mode") << 1 << int(Qt::NoModifier) << QPoint(0, 0) << false;
    QTest::newRow("click in a measure mode") << 2 << int(Qt::NoModifier) << QPoint(0, 0) << false;
    // Control with the left button belongs to the centre drag, even if the mouse never moves.
    QTest::newRow("Control click") << 0 << int(Qt::ControlModifier) << QPoint(0, 0) << false;
}

void tst_WorldView::clickFollows()
{
    QFETCH(int, mode);
    QFETCH(int, modifiers);
    QFETCH(QPoint, wobble);
    QFETCH(bool, follows);

    Map map;
    map.zoomIn(300.0);
    Graphics::IconItem* icon = map.addIcon(QPointF(1.0, 0.5));
    map.view->setManipulationMode(ManipulationMode(mode));
    const QPoint at = map.onIcon(icon);
    const Qt::KeyboardModifiers keys(modifiers);
    map.press(at, keys);
    if (!wobble.isNull())
        map.drag(at + wobble, keys);
    // The release lands on the icon (its image is 16 pixels wide).
    map.release(at + wobble / 2, keys);
    QCOMPARE(map.scene->getSelectedItem(), follows ? static_cast<QGraphicsItem*>(icon) : nullptr);
}

void tst_WorldView::clickFollowsTopmostCentrable()
{
    Map map;
    map.zoomIn(300.0);
    // Same place, lower in the stack: if the order were ignored, this one could be picked instead.
    Graphics::IconItem* lower = map.addIcon(QPointF(1.0, 0.5), 1.0);
    Graphics::IconItem* upper = map.addIcon(QPointF(1.0, 0.5), 2.0);
    Q_UNUSED(lower);
    // An item that is not centrable, above both, is passed over.
    auto* cover = new QGraphicsRectItem(0.9, 0.4, 0.3, 0.3);
    cover->setZValue(3.0);
    map.scene->addItem(cover);
    map.click(map.onIcon(upper));
    QCOMPARE(map.scene->getSelectedItem(), static_cast<QGraphicsItem*>(upper));

    // A click on empty map selects nothing (the press cleared the selection).
    map.click(map.view->mapFromScene(QPointF(0.3, 0.2)));
    QCOMPARE(map.scene->getSelectedItem(), nullptr);
}

void tst_WorldView::followedItemStaysCentred()
{
    Map map;
    map.zoomIn(1000.0);
    Graphics::IconItem* icon = map.addIcon(QPointF(0.6, 0.4));
    map.click(map.onIcon(icon));
    QCOMPARE(map.scene->getSelectedItem(), static_cast<QGraphicsItem*>(icon));

    // The scroll bars move by whole pixels: the icon is within one pixel of the middle.
    const QPointF middle(map.viewport()->width() / 2.0, map.viewport()->height() / 2.0);
    // Moving the icon does not move the view by itself; the next paint does. At 1000 pixels per
    // unit the view spans about 0.4 x 0.3, so each of these places is far enough from the map's
    // edges to be centred.
    for (const QPointF& at : {QPointF(0.6, 0.4), QPointF(1.3, 0.55), QPointF(1.0, 0.5)}) {
        icon->setPos(at);
        map.paint();
        const QPointF shown = QPointF(map.view->mapFromScene(at)) - middle;
        QVERIFY2(std::abs(shown.x()) <= 1.0 && std::abs(shown.y()) <= 1.0,
                 qPrintable(QStringLiteral("%1, %2 pixels off").arg(shown.x()).arg(shown.y())));
    }

    // Deleted between two paints: the scene has forgotten it, the view keeps its place.
    const QPoint scroll = map.scroll();
    delete icon;
    map.paint();
    QCOMPARE(map.scene->getSelectedItem(), nullptr);
    QCOMPARE(map.scroll(), scroll);
    // Lets events still queued after the deletion run, and then paints once more.
    QTest::qWait(1);
    map.paint();
}

void tst_WorldView::pickedCoordinates_data()
{
    QTest::addColumn<QPointF>("last");
    QTest::addColumn<bool>("flag");

    // The point (0, 0) means that nothing was picked. Negative zero compares equal to zero, so the
    // sign makes no difference, and a zero in one coordinate alone is still a real point on an
    // edge.
    QTest::newRow("no point") << QPointF(0.0, 0.0) << false;
    QTest::newRow("(-0, 0) is no point") << QPointF(-0.0, 0.0) << false;
    QTest::newRow("(0, -0) is no point") << QPointF(0.0, -0.0) << false;
    QTest::newRow("a point on the left edge") << QPointF(0.0, 0.5) << true;
    QTest::newRow("a point on the top edge") << QPointF(1.2, 0.0) << true;
    QTest::newRow("a point inside") << QPointF(1.2, 0.7) << true;
}

void tst_WorldView::pickedCoordinates()
{
    QFETCH(QPointF, last);
    QFETCH(bool, flag);

    Map map;
    map.editor->lastPicked = last;
    map.editor->logMoves = true;
    QSignalSpy picked(map.view.get(), &WorldView::sigPickedCoordinates);
    const QPoint at(123, 87);
    map.hover(at);
    QCOMPARE(picked.count(), 1);
    // The signal gives the handler's last point, the scene point under the mouse and the flag
    // telling whether the first of them counts.
    QCOMPARE(picked.at(0).at(0).toPointF(), last);
    QCOMPARE(picked.at(0).at(1).toPointF(), map.view->mapToScene(at));
    QCOMPARE(picked.at(0).at(2).toBool(), flag);
    // The handler sees the move exactly once.
    QCOMPARE(map.log, QStringList{"editor.move"});
}

void tst_WorldView::contextMenu_data()
{
    QTest::addColumn<bool>("overItem");
    QTest::addColumn<QString>("name");

    QTest::newRow("over empty map") << false << QString();
    QTest::newRow("over a named item") << true << QStringLiteral("Earth/ISS");
}

void tst_WorldView::contextMenu()
{
    QFETCH(bool, overItem);
    QFETCH(QString, name);

    Map map;
    auto* region = new QGraphicsRectItem(0.2, 0.2, 0.4, 0.3);
    // The view takes the name it sends from data slot 0 of the item under the mouse; over empty
    // map the name is empty.
    region->setData(0, QStringLiteral("Earth/ISS"));
    map.scene->addItem(region);
    QSignalSpy menu(map.view.get(), &WorldView::sigRequestContextMenu);
    // (0.4, 0.35) lies inside the item, which spans 0.2 to 0.6 across and 0.2 to 0.5 down; (1.5,
    // 0.7) is clear of it.
    const QPoint at = map.view->mapFromScene(overItem ? QPointF(0.4, 0.35) : QPointF(1.5, 0.7));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, map.viewport()->mapToGlobal(at));
    QApplication::sendEvent(map.viewport(), &event);
    QCOMPARE(menu.count(), 1);
    // The place is given on the screen, ready for showing a menu there.
    QCOMPARE(menu.at(0).at(0).toPoint(), map.viewport()->mapToGlobal(at));
    QCOMPARE(menu.at(0).at(1).toString(), name);
}

void tst_WorldView::foregroundClearsFramePending()
{
    Map map;
    map.view->setFramePending(true);
    QVERIFY(map.view->isFramePending());
    // repaint() paints before it returns, so the mark can be checked straight away, unlike after
    // the scene's update below.
    map.paint();
    QVERIFY(!map.view->isFramePending());

    // The controller's road: a whole-scene update paints the viewport, and so clears the mark.
    map.view->setFramePending(true);
    map.scene->update();
    QVERIFY(QTest::qWaitFor([&]() { return !map.view->isFramePending(); }, Deadline::generousMs));

    // A single item's change does not repaint the viewport.
    map.view->setFramePending(true);
    auto* item = new QGraphicsRectItem(0.2, 0.2, 0.4, 0.3);
    map.scene->addItem(item);
    item->setPos(0.1, 0.1);
    // Two rounds, so that events posted during the first are handled too. If the item's change
    // were to cause a paint, it would have come by now and cleared the mark.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(map.view->isFramePending());
}

void tst_WorldView::levelOfDetailReportedOnChange()
{
    Map map;
    map.view->setScale(1000.0, false);
    // The signal is named by text and looked up at run time, so a change to its signature is not
    // caught by the compiler but shows up as a spy that counts nothing.
    QSignalSpy lod(map.view.get(), SIGNAL(sigLevelOfDetailChanged(double)));
    map.paint();
    QCOMPARE(lod.count(), 1);
    QVERIFY(std::abs(lod.at(0).at(0).toDouble() - 1000.0) < 1e-9);
    map.paint();
    QCOMPARE(lod.count(), 1);
    // 0.9e-6 away from the reported 1000 is too little for a new report, while 2e-6 away, below,
    // is enough. The differences that matter are thus on the order of a millionth.
    map.view->setScale(1000.0 + 0.9e-6, false);
    map.paint();
    QCOMPARE(lod.count(), 1);
    map.view->setScale(1000.0 + 2e-6, false);
    map.paint();
    QCOMPARE(lod.count(), 2);
    QVERIFY(std::abs(lod.at(1).at(0).toDouble() - (1000.0 + 2e-6)) < 1e-9);
}

void tst_WorldView::frameRate()
{
    Map map;
    map.now = 5000;
    // Setting a clock starts the count afresh. The map's time stood at 0 before, so with the old
    // start the pass at 5000 would already be a report of its own.
    map.view->setFrameRateClock([&map]() { return map.now; });
    QSignalSpy fps(map.view.get(), &WorldView::sigUpdateFrameRate);

    // The first pass only starts the clock; a report comes more than 332 ms after the last one,
    // counting the frames since; the frame just drawn starts the next period.
    const QList<qint64> passes{5000, 5100, 5200, 5300, 5332, 5333, 5400, 5666};
    for (qint64 at : passes) {
        map.now = at;
        map.paint();
    }
    QCOMPARE(fps.count(), 2);
    QCOMPARE(fps.at(0).at(0).toFloat(), float(4.0 / 333.0 * 1000.0));
    QCOMPARE(fps.at(1).at(0).toFloat(), float(2.0 / 333.0 * 1000.0));
}

void tst_WorldView::pickToleranceFollowsZoom()
{
    Map map;
    map.view->setScale(1000.0, false);
    map.paint();
    // A quarter of a pixel in scene units, 0.25 / 1000 here and 0.25 / 4 below. It is worked out
    // during the paint, so after a change of scale it is out of date until the next one.
    QCOMPARE(map.view->pickTolerance(), QPointF(0.00025, 0.00025));
    map.view->setScale(4.0, false);
    map.paint();
    QCOMPARE(map.view->pickTolerance(), QPointF(0.0625, 0.0625));
}

void tst_WorldView::flashTextKeepsItsViewPlace()
{
    Map map;
    map.view->slotFlashText(QStringLiteral("<b>AOS</b> Kourou 12:04"));
    // Inside the map at every zoom below: the text on the black map, nothing else.
    const QRect around(4, 90, 180, 40);
    // The text's scene point, mapped back, lands a hair (1e-14 pixel) off its place at some
    // zooms, which turns a few glyph edges; a text one pixel off changes far more.
    RenderCheck::Tolerance tolerance;
    tolerance.share = 0.03;
    const QImage reference(RenderCheck::referencePath(QStringLiteral("worldview-flash-text")));
    // The view is still fitted here, and the zooms below are multiples of this scale. It must be
    // read before the loop changes it.
    const double fit = map.scale();
    for (double zoom : {1.0, 3.0, 40.0}) {
        map.view->setScale(fit * zoom, false);
        map.view->centerOn(1.0, 0.5);
        // Renders the viewport into a picture at once, without reading it back from the screen.
        const QImage frame = map.viewport()->grab().toImage();
        RENDER_CHECK(frame.copy(around), QStringLiteral("worldview-flash-text"), tolerance);
        // The tolerance would see the text one pixel off.
        for (const QPoint& off : {QPoint(1, 0), QPoint(0, 1)}) {
            // Shifting the cut-out by a pixel gives the picture a misplaced text would give. The
            // area has 180 x 40 = 7200 pixels, so the tolerance lets 216 differ, and a one pixel
            // shift changes about 720.
            const qint64 differing =
                RenderCheck::countDifferences(frame.copy(around.translated(off)), reference, tolerance.perChannel);
            // (about 10 % here)
            QVERIFY(double(differing) / (around.width() * around.height()) > tolerance.share);
        }
    }
}

void tst_WorldView::releasedHandlersLeaveTheViewWorking()
{
    Map map;
    // QPointer turns null when its object is deleted, so the two checks below show that
    // releaseHandlers() deletes both handlers before it returns.
    QPointer<App::ManipulationHandler> editor(map.editor);
    QPointer<App::ManipulationHandler> measures(map.measures);
    // The release happens while a measure handler is the active one, so the view must also drop
    // its reference to that.
    map.view->setManipulationMode(App::SingleMeasureMode);
    map.view->releaseHandlers();
    QVERIFY(editor.isNull());
    QVERIFY(measures.isNull());

    QSignalSpy picked(map.view.get(), &WorldView::sigPickedCoordinates);
    QSignalSpy modes(map.view.get(), &WorldView::sigManipulationModeChanged);
    map.zoomIn();
    const QPoint scroll = map.scroll();
    const QPoint p = map.centre();
    map.hover(p);
    map.press(p);
    map.drag(p + QPoint(20, 0));
    map.release(p + QPoint(20, 0));
    // Panning is the view's own work and goes on without handlers: 20 pixels to the right take 20
    // from the horizontal bar.
    QCOMPARE(map.scroll(), scroll - QPoint(20, 0));
    // The picked point comes from a handler, so with none there is nothing to report.
    QCOMPARE(picked.count(), 0);
    map.key(QEvent::KeyPress, Qt::Key_Escape);
    map.key(QEvent::KeyPress, Qt::Key_Space);
    map.key(QEvent::KeyRelease, Qt::Key_Control);
    // Escape goes from the single measure mode to normal, and Space goes back again, which makes
    // two changes and ends where it began.
    QCOMPARE(modes.count(), 2);
    QCOMPARE(map.view->manipulationMode(), App::SingleMeasureMode);
    // From here on the calls only have to get through without a handler behind them, a second
    // release included.
    map.view->setManipulationMode(App::ChainedMeasureMode);
    map.view->clearMeasures();
    map.view->setUpdater(&map.updater);
    map.view->releaseHandlers();
    map.paint();
}

void tst_WorldView::destroyingTheViewDeletesItsHandlers()
{
    // Declared outside the inner block, so they are still there to be read after the map and its
    // view are gone.
    QPointer<App::ManipulationHandler> editor;
    QPointer<App::ManipulationHandler> measures;
    {
        Map map;
        editor = map.editor;
        measures = map.measures;
        // Both must be set at this point; pointers that were null from the start would pass the
        // final checks without proving anything.
        QVERIFY(editor && measures);
    }
    QVERIFY(editor.isNull());
    QVERIFY(measures.isNull());
}

// Makes the main function with a QApplication, which widgets need. The moc file has to be included
// at the end, since the test class with its Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(tst_WorldView)
#include "tst_WorldView.moc"
