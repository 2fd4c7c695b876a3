/*
 * Tests how a satellite's event manager shows, hides, places and unloads event icons on a map as
 * the tracked time window moves. Each test builds its own EventMap, a small project with a fake
 * satellite, a scene and a view, and usually fills it with one event a minute, so that an event's
 * name, date and expected longitude follow from one number. A test then sets the window in minutes
 * and calls updateGraphics() on the manager, or drives the global manager's slots with event files
 * written to a temporary directory. Results are read back from the icons' visibility and position
 * and from the manager's shown start and end. The current projection and coordinate system are
 * global state, installed by EventMap's constructor and cleared by its destructor, so two maps
 * must not be alive at once.
 */
#include "Carto/Entities/Body.h"
#include "Carto/Entities/Track.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Entities/Trackable.h"
#include "Carto/Events/AnimatedGroup.h"
#include "Carto/Events/Event.h"
#include "Carto/Events/EventManager.h"
#include "Carto/Events/GlobalEventManager.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"
#include "Carto/Updatable.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/WorldScene.h"

#include <CommonBody.h>
#include <CommonEventDecoration.h>
#include <CommonEventType.h>
#include <CommonEventTypeManager.h>
#include <CommonIcon.h>
#include <CommonProjectTime.h>
#include <CommonSatellite.h>
#include <MyDuration.h>
#include <MyTime.h>
#include <ProjectBuilder.h>
#include <ShapeIconLayer.h>

#include <QFile>
#include <QFrame>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;

namespace {

MyTime epoch()
{
    return MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));
}

// Dates are written as minutes after epoch() so that windows can be checked by plain arithmetic;
// minute(90) is 01:30:00 on the same day. Fractions and negative values work too.
MyTime minute(double m)
{
    return epoch() + MyDuration(m * 60.0, MyDuration::SECOND);
}

MyDuration minutes(double m)
{
    return MyDuration(m * 60.0, MyDuration::SECOND);
}

// A satellite of the program's kind as far as the event manager reaches it: a node of the
// tree that runs east along the equator of the unit sphere, one degree a minute from -150.
class FakeSatellite : public QObject,
                      public CommonSatellite,
                      public Carto::Trackable,
                      public Carto::Updatable,
                      public Geometry::ProjectableFrame
{
    Q_OBJECT

public:
    // MessageHandler is a virtual base, so this most derived class has to initialise it itself; an
    // initialiser given by CommonSatellite would be ignored.
    explicit FakeSatellite(CommonProject* project)
        : MessageHandler(QString())
        , CommonSatellite(project)
    {
        ProjectableFrame::setUpdatable(this);
    }
    // Answers from a plain field so that a test can turn tracking off before the managers are
    // attached.
    bool isTrackable() override { return trackable; }
    void setupTrack(Carto::Track*, Carto::Updater*) override {}
    void setStreamWindow(const MyDuration&) override {}
    void init(Graphics::Scene*, Carto::Updater*) override {}
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 1; }
    // Puts the satellite on the unit circle in the equatorial plane at the longitude of the given
    // time, for example at (1, 0, 0) for minute(150), where the longitude is 0. It also notes the
    // time, which lets a test see the date the geometry was left at.
    void updateGeometry(const MyTime& time) override
    {
        geometryTime = time;
        const double longitude = longitudeAt(time) * M_PI / 180.0;
        setPosition(QVector3D(float(std::cos(longitude)), float(std::sin(longitude)), 0.0f));
    }
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }

    // Static, so that tests derive expected positions from the same formula that moves the
    // satellite: minute(60) gives -90 degrees. The result is not wrapped and passes 180 after
    // minute(330), which the sine and cosine in updateGeometry() do not mind.
    static double longitudeAt(const MyTime& time) { return -150.0 + (time - epoch()).toSeconds() / 60.0; }

    bool trackable = true;
    // Date of the latest updateGeometry() call, whoever made it.
    MyTime geometryTime;

signals:
    void sigUpdateStreamBoundaries(MyTime startDate, MyTime endDate);
};

// Makes the builder create FakeSatellite objects, which is what the static_cast in EventMap's
// constructor relies on.
class SatelliteFactory : public Carto::Factory
{
public:
    CommonSatellite* newSatellite(CommonProject* project) override { return new FakeSatellite(project); }
};

// A project with one satellite on an equirectangular map of the unit sphere, shown in a view.
struct EventMap
{
    // Declaration order matters here. The builder keeps to a factory constructed before it and the
    // scene to a projection constructed before it; on destruction the view and the scene, with the
    // items still in it, go before the project that the builder made.
    SatelliteFactory factory;
    ProjectBuilder builder{&factory};
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem coords{1.0, 0.0, false};
    Graphics::WorldScene scene{&projection};
    QGraphicsView view;
    Geometry::RootTransform root;
    Carto::Updater updater{Carto::SurfaceMode};
    QTemporaryDir dir;
    CommonBody* earth = nullptr;
    FakeSatellite* satellite = nullptr;
    std::unique_ptr<Carto::TrackHelper> helper;

    // Installs the projection and coordinate system first, then builds the project, and creates
    // the track helper last because it needs the satellite, the scene and the updater.
    EventMap()
    {
        Geometry::setCurrentProjection(&projection);
        Geometry::setCurrentCoordSystem(&coords);
        builder.setTimeSpan(minute(0), minute(24 * 60));
        // The project file is placed in the directory where writeEvents() puts its files, since
        // the tests hand only bare file names to the slots.
        builder.project()->setProjectFileInfo(QFileInfo(dir.filePath(QStringLiteral("mission.xml"))));
        earth = builder.addBody(QStringLiteral("Earth"), 1.0);
        satellite = static_cast<FakeSatellite*>(builder.addSatellite(QStringLiteral("SAT"), earth, QString()));
        satellite->setParentTransform(&root);
        root.setAsRoot();
        view.setScene(&scene);
        // Without a frame or scroll bars the whole 400 by 200 pixels are viewport. At 200 pixels
        // per scene unit, centred on (1, 0.5), the view covers x from 0 to 2 and y from 0 to 1,
        // which is the whole map. One degree of longitude is then about 1.1 pixels.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(400, 200);
        view.scale(200, 200);
        view.centerOn(1.0, 0.5);
        helper.reset(new Carto::TrackHelper(satellite, &scene, &updater, satellite, satellite->getTrack()));
        // The project is given a plain pointer while the helper stays owned by this struct, so the
        // destructor has to withdraw it before the helper goes.
        project()->setTrackHelper(satellite, helper.get());
    }
    // Withdraws the helper from the project before deleting it, and clears the global projection
    // and coordinate system before the members they point to are destroyed.
    ~EventMap()
    {
        project()->setTrackHelper(satellite, nullptr);
        helper.reset();
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }
    // Pointers to the members are handed to the project, the scene and the global geometry state,
    // so a copy would share or outlive them.
    EventMap(const EventMap&) = delete;
    EventMap& operator=(const EventMap&) = delete;

    Carto::Project* project() { return dynamic_cast<Carto::Project*>(builder.project()); }
    Carto::GlobalEventManager* global()
    {
        return dynamic_cast<Carto::GlobalEventManager*>(builder.project()->getGlobalEventManager());
    }
    Carto::EventManager* manager() { return dynamic_cast<Carto::EventManager*>(satellite->getEventManager()); }
    CommonEventTypeManager* types() { return builder.project()->getEventTypeManager(); }

    //! A type drawn with a square of \a size pixels.
    CommonEventType* type(const QString& name, int size = 9)
    {
        CommonEventType* t = types()->findOrCreateType(name);
        // The decoration is built only when the type has none yet, so the size counts on the first
        // call for a name: type("AOS", 20) after type("AOS") still draws 9 pixels.
        if (!t->getEntityDecoration(nullptr)) {
            auto* decoration = new CommonEventDecoration(nullptr, t);
            auto* icon = new CommonIcon(builder.project());
            auto* layer = new ShapeIconLayer(builder.project());
            layer->setShape(ShapeIconLayer::eSquare);
            layer->setSymbolSize(size);
            icon->addLayer(layer);
            decoration->setCustomIcon(icon);
            t->addDecoration(decoration);
        }
        return t;
    }
    // Goes through the global manager, which decides from the satellite whether its event manager
    // takes part; init() below initialises the manager directly, without that decision.
    void attach() { global()->attachEventManagers(dynamic_cast<Carto::Body*>(earth), &scene, &updater); }
    void init() { manager()->init(&scene, &updater); }
    // Both arguments are minutes. The tests follow this with updateGraphics(), which moves the
    // shown window to the new limits.
    void setWindow(double before, double after) { helper->setTrackWindow(minutes(before), minutes(after)); }

    //! One event a minute from \a first to \a last, named after its minute.
    QList<Carto::Event*> eventsEveryMinute(int first, int last, CommonEventType* eventType)
    {
        // Both ends are included, so 0 to 120 gives 121 events. The event of minute m is at index
        // m - first, and tests that start at 0 index the list by minute.
        QList<Carto::Event*> events;
        for (int m = first; m <= last; ++m) {
            auto* event = dynamic_cast<Carto::Event*>(
                factory.newEvent(minute(m), QString::number(m), eventType, nullptr, satellite));
            manager()->addEvent(event);
            events << event;
        }
        return events;
    }

    // Writes the version header and the given lines, replacing a file of the same name, which is
    // how the reload test changes its content. Returns the bare name for use with the slots; a
    // file that cannot be opened ends the run.
    QString writeEvents(const QString& name, const QStringList& lines)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            qFatal("cannot write %s", qPrintable(name));
        file.write(("WUX_EVENT_VERS = 1.0\n" + lines.join('\n') + '\n').toUtf8());
        return name;
    }

    // Includes hidden icons, because items() without arguments lists them too. The order is the
    // scene's stacking order and not the order of dates, so callers sort the names before
    // comparing several.
    QList<Carto::Event*> iconsInScene()
    {
        QList<Carto::Event*> icons;
        for (QGraphicsItem* item : scene.items())
            if (auto* event = qgraphicsitem_cast<Carto::Event*>(item))
                icons << event;
        return icons;
    }

    // Renders the view at once into an image, without a window on screen. The stack test needs
    // this because it reads the icons' stack indexes after a paint.
    void paint()
    {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        view.render(&painter);
    }
};

// Keeps the order of the given list, and skips null entries, which a failed cast would leave.
QStringList visibleNames(const QList<Carto::Event*>& events)
{
    QStringList names;
    for (Carto::Event* event : events)
        if (event && event->isVisible())
            names << event->getName();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test of its own, except those ending in _data, which supply
// the rows for the slot of the same name.
class TestEventManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowMoves_data();
    void windowMoves();
    void firstPassShowsTheWholeWindow();
    void clampsToTheProjectSpan_data();
    void clampsToTheProjectSpan();
    void hiddenTypes();
    void addBeforeInitOnlyKeeps();
    void nonTrackableSatelliteLeavesTheRegistry();
    void loadReloadUnloadThroughTheSlots();
    void eventsComeAfterPassesWithoutAny();
    void unloadWhileAFanIsOpenAndAStackMarked();
    void allEventTextSwitch();
    void projectionChangeRehomesAndRestoresTheGeometry();
    void doubleClickReachesTheProjectOnce();
};

// Rows cover the ways a new window [start, end) can lie against the old one, [S, E). They differ
// in which events enter, leave or stay: 45 with 10 on each side gives [35, 55), so 35 to 49 enter,
// 55 to 69 leave and 50 to 54 stay.
void TestEventManager::windowMoves_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    // The shown window is [50, 70) minutes, from t = 60 with 10 minutes on each side.
    QTest::newRow("start < S, end < S: jump back past the window") << 30.0 << 10.0 << 10.0;
    QTest::newRow("start < S, S <= end < E: small step back") << 45.0 << 10.0 << 10.0;
    // The new window is [30, 50): it touches the old one without sharing an event, since minute 50
    // belongs only to the old window.
    QTest::newRow("start < S, end = S: window just before") << 40.0 << 10.0 << 10.0;
    QTest::newRow("start < S, end >= E: window grows") << 60.0 << 20.0 << 20.0;
    QTest::newRow("S <= start < E, end < E: window shrinks") << 60.0 << 5.0 << 5.0;
    QTest::newRow("S <= start < E, end >= E: small step forward") << 65.0 << 10.0 << 10.0;
    QTest::newRow("start = E: window just after") << 80.0 << 10.0 << 10.0;
    // The new window is [90, 110), which leaves a gap: events 70 to 89 are in neither window and
    // must keep their state.
    QTest::newRow("start > E: jump forward past the window") << 100.0 << 10.0 << 10.0;
}

// Checks that a move changes exactly the events that enter or leave. Before the move, visibility
// is set by hand so that a missing change and a needless one both show up in the list of visible
// names.
void TestEventManager::windowMoves()
{
    QFETCH(double, time);
    QFETCH(double, before);
    QFETCH(double, after);
    // Events the move must not touch keep a sentinel state; both states are tried, so that a
    // stray show and a stray hide are both caught.
    for (bool sentinel : {false, true}) {
        EventMap map;
        map.init();
        const QList<Carto::Event*> events = map.eventsEveryMinute(0, 120, map.type(QStringLiteral("AOS")));
        map.setWindow(10, 10);
        // This pass establishes the old window [50, 70) that the loop below takes as its starting
        // point.
        map.manager()->updateGraphics(minute(60));
        const double newStart = time - before;
        const double newEnd = time + after;
        QStringList expected;
        for (int m = 0; m <= 120; ++m) {
            const bool inOld = m >= 50 && m < 70;
            const bool inNew = m >= newStart && m < newEnd;
            const bool entering = inNew && !inOld;
            const bool leaving = inOld && !inNew;
            // Entering events start hidden and leaving ones visible, the opposite of what the move
            // must produce, so an event the manager skips fails the comparison. The rest get the
            // sentinel.
            events.at(m)->setVisible(entering ? false : leaving ? true : sentinel);
            // Visible afterwards are the entering events, plus the untouched ones when the
            // sentinel is true. For the window [35, 55) and a false sentinel that is 35 to 49
            // only.
            if (entering || (!leaving && sentinel))
                expected << QString::number(m);
        }
        map.setWindow(before, after);
        map.manager()->updateGraphics(minute(time));
        QCOMPARE(visibleNames(events), expected);
        QCOMPARE(map.manager()->getShownStart(), minute(newStart));
        QCOMPARE(map.manager()->getShownEnd(), minute(newEnd));
    }
}

// Events added to an initialised manager stay hidden until a pass gives it a window; the first
// pass has no old window to compare with and must show the whole new one.
void TestEventManager::firstPassShowsTheWholeWindow()
{
    EventMap map;
    map.init();
    const QList<Carto::Event*> events = map.eventsEveryMinute(0, 30, map.type(QStringLiteral("AOS")));
    QCOMPARE(visibleNames(events), QStringList());
    map.setWindow(2, 3);
    map.manager()->updateGraphics(minute(10));
    // The window is [8, 13): the start is included and the end is not, so 13 stays hidden.
    QCOMPARE(visibleNames(events), (QStringList{"8", "9", "10", "11", "12"}));
    // An unchanged window touches nothing.
    events.at(9)->hide();
    // With the same limits nothing enters or leaves, so the event hidden by hand stays hidden.
    map.manager()->updateGraphics(minute(10));
    QVERIFY(!events.at(9)->isVisible());
}

void TestEventManager::clampsToTheProjectSpan_data()
{
    QTest::addColumn<bool>("realTime");
    QTest::addColumn<bool>("unbounded");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // The span is [0, 100] minutes; the window 10 minutes on each side.
    QTest::newRow("inside the span") << false << false << 50.0 << 40.0 << 60.0;
    // 95 + 10 = 105 is cut to 100, while the start at 85 is within the span and stays.
    QTest::newRow("ends after the span: up to its end") << false << false << 95.0 << 85.0 << 100.0;
    // The raw window is [-40, -20]; each end is moved to 0 separately, which leaves an empty
    // window at the start of the span.
    QTest::newRow("before the span: both ends at its start") << false << false << -30.0 << 0.0 << 0.0;
    QTest::newRow("after the span: both ends at its end") << false << false << 130.0 << 100.0 << 100.0;
    QTest::newRow("real time: not clamped") << true << false << 95.0 << 85.0 << 105.0;
    QTest::newRow("unbounded: not clamped") << false << true << -30.0 << -40.0 << -20.0;
}

// The shown limits are cut to the project's span unless the project runs in real time or is
// unbounded. No events are needed, as the limits are noted by a pass even when there is nothing to
// show.
void TestEventManager::clampsToTheProjectSpan()
{
    QFETCH(bool, realTime);
    QFETCH(bool, unbounded);
    QFETCH(double, time);
    QFETCH(double, start);
    QFETCH(double, end);
    EventMap map;
    // Replaces the 24 hour span set by EventMap's constructor, so that windows of 10 minutes can
    // reach past either end.
    map.builder.setTimeSpan(minute(0), minute(100), realTime);
    map.builder.project()->getProjectTime()->setUnbounded(unbounded);
    map.init();
    map.setWindow(10, 10);
    map.manager()->updateGraphics(minute(time));
    QCOMPARE(map.manager()->getShownStart(), minute(start));
    QCOMPARE(map.manager()->getShownEnd(), minute(end));
}

// Checks that the type filter of the satellite's own column decides which events in the window are
// shown, and that a changed filter is applied by refreshShownEvents() without moving the window.
void TestEventManager::hiddenTypes()
{
    EventMap map;
    map.init();
    QList<Carto::Event*> events = map.eventsEveryMinute(0, 4, map.type(QStringLiteral("AOS")));
    events += map.eventsEveryMinute(5, 9, map.type(QStringLiteral("LOS")));
    // setVisibleTypes() is given columns counted from the first satellite, whereas column()
    // includes the leading entity decoration columns, so the offset is taken off.
    const int column = map.types()->column(map.satellite) - CommonEventTypeManager::_ENTITY_DECORATIONS_COLUMN_OFFSET_;
    map.types()->setVisibleTypes(column, 0, {QStringLiteral("AOS")});
    // An hour on each side of minute 5 covers the ten events, so only the filter can hide one.
    map.setWindow(60, 60);
    map.manager()->updateGraphics(minute(5));
    QCOMPARE(visibleNames(events), (QStringList{"0", "1", "2", "3", "4"}));
    // Another satellite's column does not matter.
    map.types()->setVisibleTypes(column + 1, 0, {QStringLiteral("AOS")});
    map.types()->setVisibleTypes(column, 0, {QStringLiteral("LOS")});
    QCOMPARE(visibleNames(events).size(), 5);
    map.manager()->refreshShownEvents();
    QCOMPARE(visibleNames(events), (QStringList{"5", "6", "7", "8", "9"}));
}

// Without init() the manager has no scene to put icons in: the events are kept in its list, but
// get no position and are not added to the scene.
void TestEventManager::addBeforeInitOnlyKeeps()
{
    EventMap map;
    const QList<Carto::Event*> events = map.eventsEveryMinute(0, 2, map.type(QStringLiteral("AOS")));
    QCOMPARE(map.manager()->getAllEvents(0).size(), 3);
    QVERIFY(map.iconsInScene().isEmpty());
    QCOMPARE(events.first()->pos(), QPointF());
    QVERIFY(!map.manager()->isInitialised());
}

void TestEventManager::nonTrackableSatelliteLeavesTheRegistry()
{
    for (bool trackable : {true, false}) {
        EventMap map;
        map.satellite->trackable = trackable;
        // Attaching goes through the satellite's isTrackable(), so the field has to be set before
        // this call.
        map.attach();
        // Each comparison must come out equal to the flag: a trackable satellite's manager is
        // registered and initialised, the other is neither.
        QCOMPARE(map.global()->getEventManager(map.satellite) == map.manager(), trackable);
        QCOMPARE(map.manager()->isInitialised(), trackable);
        map.setWindow(10, 10);
        // A manager that was never initialised follows no pass.
        map.manager()->updateGraphics(minute(20));
        QCOMPARE(map.manager()->getShownStart() == minute(10), trackable);
    }
}

// Follows one event file through load, reload and unload by way of the global manager's slots,
// checking the scene after each step.
void TestEventManager::loadReloadUnloadThroughTheSlots()
{
    EventMap map;
    // Creates the type with its square before the file is read, so that the loaded events have a
    // decoration to draw.
    map.type(QStringLiteral("AOS"));
    map.attach();
    map.setWindow(10, 10);
    map.manager()->updateGraphics(minute(60));
    const QString file = map.writeEvents(QStringLiteral("passes.txt"),
                                         {"2024-01-01T00:55:00 AOS \"in\" \"first\"", "2024-01-01T01:30:00 AOS \"out\"",
                                          "2024-01-01T01:05:00 AOS \"late\""});
    map.global()->slotEventLoadFile(file, map.satellite->getFullName());
    // The three events are added to the scene, but the window is [50, 70), so the one at 01:30,
    // minute 90, is there hidden.
    QList<Carto::Event*> icons = map.iconsInScene();
    QCOMPARE(icons.size(), 3);
    QStringList shown = visibleNames(icons);
    shown.sort();
    QCOMPARE(shown, (QStringList{"in", "late"}));
    // The description that the library sets after creating the event reaches the tooltip.
    for (Carto::Event* icon : icons)
        if (icon->getName() == QLatin1String("in"))
            QVERIFY2(icon->toolTip().endsWith(QStringLiteral("Description : first</pre>")),
                     qPrintable(icon->toolTip()));
    // Each icon sits where the satellite is at its date.
    for (Carto::Event* icon : icons) {
        // The map runs from x = 0 at longitude -180 to x = 2 at 180, with the equator at y = 0.5.
        // The event at minute 55 has longitude -95 and so x = 85 / 180, about 0.472.
        const double longitude = FakeSatellite::longitudeAt(icon->getDate());
        QVERIFY2(qAbs(icon->pos().x() - (longitude + 180.0) / 180.0) < 1e-6, qPrintable(icon->getName()));
        QVERIFY(qAbs(icon->pos().y() - 0.5) < 1e-6);
    }

    // A QPointer turns null when its object is deleted, which shows that the reload destroys the
    // old events and does not merely hide them.
    QPointer<Carto::Event> old = icons.first();
    map.writeEvents(QStringLiteral("passes.txt"), {"2024-01-01T00:58:00 AOS \"again\""});
    map.global()->slotEventReloadFile(file);
    QVERIFY(old.isNull());
    icons = map.iconsInScene();
    // The new event, at minute 58, is visible without another pass, because the window is still
    // [50, 70).
    QCOMPARE(visibleNames(icons), QStringList{"again"});

    map.global()->slotEventUnloadFile(file);
    QVERIFY(map.iconsInScene().isEmpty());
    QVERIFY(map.manager()->getAllEvents(0).isEmpty());
    // Unloading what is not loaded does nothing.
    map.global()->slotEventUnloadFile(file);
}

void TestEventManager::eventsComeAfterPassesWithoutAny()
{
    // Passes without events only note their time: the window of the last one is what events
    // loaded later are shown in, at once, and the next passes move it from there.
    EventMap map;
    map.type(QStringLiteral("AOS"));
    map.attach();
    map.setWindow(10, 10);
    for (int m : {20, 40, 60})
        map.manager()->updateGraphics(minute(m));
    const QString file = map.writeEvents(QStringLiteral("later.txt"),
                                         {"2024-01-01T00:45:00 AOS \"early\"", "2024-01-01T00:55:00 AOS \"in\"",
                                          "2024-01-01T01:05:00 AOS \"late\"", "2024-01-01T01:25:00 AOS \"ahead\""});
    map.global()->slotEventLoadFile(file, map.satellite->getFullName());
    // The last pass was at 60, so the window is [50, 70): minutes 55 and 65 are in it, 45 and 85
    // are not.
    QList<Carto::Event*> icons = map.iconsInScene();
    QStringList shown = visibleNames(icons);
    shown.sort();
    QCOMPARE(shown, (QStringList{"in", "late"}));
    QCOMPARE(map.manager()->getShownStart(), minute(50));
    QCOMPARE(map.manager()->getShownEnd(), minute(70));
    // The window becomes [70, 90). The two shown events must leave and minute 85 enter, which
    // works only if the load recorded the right old window.
    map.manager()->updateGraphics(minute(80));
    QCOMPARE(visibleNames(icons), QStringList{"ahead"});

    // Emptied, it follows nothing; an event added then and shown finds the window of the last pass.
    map.global()->slotEventUnloadFile(file);
    for (int m : {100, 300})
        map.manager()->updateGraphics(minute(m));
    const QList<Carto::Event*> added = map.eventsEveryMinute(288, 312, map.type(QStringLiteral("AOS")));
    QCOMPARE(visibleNames(added), QStringList());
    // The last pass was at 300, giving [290, 310). The added events stay hidden until this
    // refresh, which shows 290 to 309, twenty of the twenty-five.
    map.manager()->refreshShownEvents();
    QCOMPARE(visibleNames(added).size(), 20);
    QCOMPARE(visibleNames(added).first(), QStringLiteral("290"));
    QCOMPARE(visibleNames(added).last(), QStringLiteral("309"));
}

// Unloads a file while its events are held by an open fan and by the stack found in the last
// paint. The painting and the hover event that follow must cope with the events being gone.
void TestEventManager::unloadWhileAFanIsOpenAndAStackMarked()
{
    EventMap map;
    map.type(QStringLiteral("AOS"));
    map.attach();
    map.setWindow(10, 10);
    map.manager()->updateGraphics(minute(60));
    // Events a few seconds apart overlap on screen.
    const QString a = map.writeEvents(QStringLiteral("a.txt"), {"2024-01-01T01:00:00 AOS \"a\""});
    // At one degree a minute a second is about 0.02 pixels, so the three 9 pixel squares
    // practically coincide and form one stack.
    const QString b =
        map.writeEvents(QStringLiteral("b.txt"), {"2024-01-01T01:00:01 AOS \"b1\"", "2024-01-01T01:00:02 AOS \"b2\""});
    map.global()->slotEventLoadFile(a, map.satellite->getFullName());
    map.global()->slotEventLoadFile(b, map.satellite->getFullName());
    QCOMPARE(visibleNames(map.iconsInScene()).size(), 3);
    map.global()->slotSetAllEventTextVisible(true);
    // The paint comes before the search for the leader, the icon whose stack index is 0.
    map.paint();
    Carto::Event* leader = nullptr;
    for (Carto::Event* icon : map.iconsInScene())
        if (icon->getStackIndex() == 0)
            leader = icon;
    QVERIFY(leader);

    QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
    // The hover event is sent straight to the icon, so no mouse or shown window is needed. It
    // opens the fan, an AnimatedGroup item that holds the three events.
    map.scene.sendEvent(map.iconsInScene().first(), &enter);
    Carto::AnimatedGroup* group = nullptr;
    for (QGraphicsItem* item : map.scene.items())
        if (!group)
            group = dynamic_cast<Carto::AnimatedGroup*>(item);
    QVERIFY(group);
    QCOMPARE(group->events().size(), 3);

    // The leader's own file is unloaded, so the stack loses its first event. Two events are left
    // if that was a, one if it was b.
    map.global()->slotEventUnloadFile(leader->getName() == QLatin1String("a") ? a : b);
    QVERIFY(group->events().size() < 3);
    map.paint();
    QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
    // Leaving the group closes the fan, after which the remaining icons must be back at their home
    // positions.
    map.scene.sendEvent(group, &leave);
    for (Carto::Event* icon : map.iconsInScene()) {
        QVERIFY(!icon->isFannedOut());
        QCOMPARE(icon->pos(), icon->getHomePosition());
    }
    map.paint();
}

// The switch reaches events whatever their visibility: no pass has been made here, so the icons
// are still hidden when their text is turned on and off.
void TestEventManager::allEventTextSwitch()
{
    EventMap map;
    map.init();
    const QList<Carto::Event*> events = map.eventsEveryMinute(0, 3, map.type(QStringLiteral("AOS")));
    map.global()->slotSetAllEventTextVisible(true);
    for (Carto::Event* event : events)
        QVERIFY(event->isTextVisible());
    map.global()->slotSetAllEventTextVisible(false);
    for (Carto::Event* event : events)
        QVERIFY(!event->isTextVisible());
}

// After a change of projection every icon must get a new home position, computed at its own date.
// The satellite must end up at the date it had before, although its geometry serves many dates on
// the way.
void TestEventManager::projectionChangeRehomesAndRestoresTheGeometry()
{
    EventMap map;
    map.init();
    const QList<Carto::Event*> events = map.eventsEveryMinute(0, 20, map.type(QStringLiteral("AOS")));
    map.setWindow(10, 10);
    // The window is cut to [0, 17) by the project span, so events 17 to 20 are hidden; the loop
    // below checks that they are moved as well.
    map.manager()->updateGraphics(minute(7));
    map.satellite->updateGeometry(minute(7));
    // Turns the projection 30 degrees about the polar axis, which shifts the icons on the map and
    // is the change that the manager has to react to.
    map.projection.setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 30.0f));
    for (Carto::Event* event : events) {
        const QPointF expected =
            map.projection.project(Geometry::GeoCoord(0.0, FakeSatellite::longitudeAt(event->getDate())));
        QVERIFY2(QLineF(event->getHomePosition(), expected).length() < 1e-6, qPrintable(event->getName()));
        QCOMPARE(event->pos(), event->getHomePosition());
    }
    // The last geometry update has to be for minute 7 again, not for the date of whichever event
    // was placed last.
    QCOMPARE(map.satellite->geometryTime, minute(7));
}

// A double click on an event must make the project emit sigSetTime once, with the event's date. A
// second connection made by the repeated addEvent() would raise the count to 2.
void TestEventManager::doubleClickReachesTheProjectOnce()
{
    EventMap map;
    map.init();
    const QList<Carto::Event*> events = map.eventsEveryMinute(3, 3, map.type(QStringLiteral("AOS")));
    // Adding an event again connects nothing twice.
    map.manager()->addEvent(events.first());
    // The event has to be visible before it is clicked, so a pass first puts minute 3 inside the
    // window.
    map.setWindow(10, 10);
    map.manager()->updateGraphics(minute(3));
    QVERIFY(events.first()->isVisible());
    QSignalSpy spy(map.project(), SIGNAL(sigSetTime(MyTime)));
    QGraphicsSceneMouseEvent click(QEvent::GraphicsSceneMouseDoubleClick);
    click.setButton(Qt::LeftButton);
    map.scene.sendEvent(events.first(), &click);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<MyTime>(), minute(3));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestEventManager)
#include "tst_EventManager.moc"
