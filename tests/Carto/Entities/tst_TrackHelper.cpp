/*
 * Exercises TrackHelper, the object that builds a Track for a Trackable, puts its curve group in a
 * scene and registers it with an updater. Fake trackables stand in for real entities:
 * TrackHelper's constructor calls their setupTrack, which shapes the track or fails on request,
 * and they record what they were handed. Tests then drive the helper directly, by emitting the
 * curve group's or the trackable's signals, or by sending mouse events to the view. Results are
 * read from updater requests, track state and scene contents. The curve group's clock is
 * process-wide, so it is installed before the first test and cleared after the last.
 */
#include "Carto/Entities/TrackHelper.h"

#include "Carto/Entities/Track.h"
#include "Carto/Entities/Trackable.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/IconItem.h"

#include "Deadline.h"
#include "ThrowsAndTimes.h"
#include "TrackFixture.h"

#include <CommonFileCcsds.h>
#include <MyException.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace Orbiscan;
using Carto::Track;
using Carto::TrackHelper;
using TrackFixtures::minutesAfterEpoch;
using TrackFixtures::TrackMap;

namespace {

// Time that curve groups read through the clock set in initTestCase. A test advances it by
// assignment, so elapsed time needs no real waiting.
qint64 testNow = 0;

// A trackable whose set-up does what the test asks, and records what it was given.
class FakeTrackable : public QObject, public Carto::Trackable
{
    Q_OBJECT

public:
    enum Setup { Plain, Streamed, Throws, MissingColourFile };

    explicit FakeTrackable(Setup setup = Plain)
        : setup_(setup)
    {
    }

    bool isTrackable() override { return true; }
    void setupTrack(Track* track, Carto::Updater*) override
    {
        // Recorded before anything below can throw, so that a failing set-up still leaves the
        // pointer for the test to look up.
        lastTrack = track;
        track->setBounds(minutesAfterEpoch(0), minutesAfterEpoch(60));
        if (setup_ == Streamed) {
            track->setStreamMode(true);
            // A streamed track starts with nothing after the current time. The trackWindow test
            // relies on this zero to show that the after side is left alone.
            track->setWindow(MyDuration(30.0, MyDuration::MINUTE), MyDuration::_zero__);
        } else {
            track->setWindow(MyDuration(30.0, MyDuration::MINUTE), MyDuration(30.0, MyDuration::MINUTE));
        }
        switch (setup_) {
        case Plain:
        case Streamed:
            break;
        case Throws:
            throw MyException(QStringLiteral("Case not implemented in setupTrack"));
        // The failure here comes from inside loadColours, when the track already has bounds and a
        // window, rather than from a throw written in this method.
        case MissingColourFile: {
            CommonFileCcsds file(nullptr);
            file.setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/project/data/no-such-colours.txt")));
            track->loadColours(&file);
            break;
        }
        }
        // Reached only when set-up has not thrown. The curve group becomes the icon's scene event
        // filter, which is how dragging the icon can move the time along the track.
        if (icon)
            icon->installIconSceneEventFilter(track->getCurveGroup());
    }
    void setStreamWindow(const MyDuration& window) override { streamWindows << window; }

    Track* lastTrack = nullptr;
    QList<MyDuration> streamWindows;
    Graphics::IconItem* icon = nullptr;

signals:
    void sigUpdateStreamBoundaries(MyTime startDate, MyTime endDate);

private:
    Setup setup_;
};

// A trackable that forgot to be a QObject.
class PlainTrackable : public Carto::Trackable
{
public:
    // Answers true, so that a refusal can only come from the missing QObject base and not from
    // this check.
    bool isTrackable() override { return true; }
    void setupTrack(Track*, Carto::Updater*) override { ++setups; }
    void setStreamWindow(const MyDuration&) override {}
    int setups = 0;
};

// Looks by item type rather than by pointer, so it also works when the track and its group have
// already been destroyed.
bool hasCurveGroup(const QGraphicsScene& scene)
{
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == Graphics::CurveItemGroup::Type)
            return true;
    }
    return false;
}

} // namespace

class TestTrackHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void failingSetupLeavesNothing_data();
    void failingSetupLeavesNothing();
    void notAQObjectIsRefusedFirst();
    void showHideShowShowThenOneDrag();
    void realTimeShownButNotDraggable();
    void iconDrag_data();
    void iconDrag();
    void trackWindow_data();
    void trackWindow();
    void getTrackWindowNullPointer_data();
    void getTrackWindowNullPointer();
    void streamBoundariesReachTheTrack();
    void destructionUnregisters();
};

void TestTrackHelper::initTestCase()
{
    // The lambda reads testNow at each call, so later assignments take effect without setting the
    // clock again.
    Graphics::CurveItemGroup::setClock([] { return testNow; });
}

void TestTrackHelper::cleanupTestCase()
{
    Graphics::CurveItemGroup::setClock({});
}

void TestTrackHelper::failingSetupLeavesNothing_data()
{
    QTest::addColumn<int>("setup");
    // The enum travels as an int because QFETCH needs a type known to Qt's meta-type system; the
    // test casts it back.
    QTest::newRow("setupTrack throws") << int(FakeTrackable::Throws);
    QTest::newRow("colour file fails") << int(FakeTrackable::MissingColourFile);
}

void TestTrackHelper::failingSetupLeavesNothing()
{
    QFETCH(int, setup);
    TrackMap map;
    FakeTrackable trackable(static_cast<FakeTrackable::Setup>(setup));
    QVERIFY_EXCEPTION_THROWN(TrackHelper(&trackable, &map.scene, &map.updater, &map.runner, &map.style), MyException);
    QVERIFY(trackable.lastTrack);
    // The failed constructor has destroyed the track, so lastTrack serves only as a key for the
    // lookup and must not be dereferenced.
    QVERIFY(!map.updater.isRegistered(trackable.lastTrack));
    QVERIFY(!hasCurveGroup(map.scene));
    // A pass after the failure must not reach the destroyed track.
    map.updater.update(minutesAfterEpoch(5));
}

void TestTrackHelper::notAQObjectIsRefusedFirst()
{
    TrackMap map;
    PlainTrackable trackable;
    QCOMPARE(thrownText([&] { TrackHelper(&trackable, &map.scene, &map.updater, &map.runner, &map.style); }),
             QStringLiteral("This Trackable must inherit from QObject!"));
    // Zero set-ups shows that the refusal comes before setupTrack is called, so there is nothing
    // to undo.
    QCOMPARE(trackable.setups, 0);
    QVERIFY(!hasCurveGroup(map.scene));
}

void TestTrackHelper::showHideShowShowThenOneDrag()
{
    // Declared before the helper and so destroyed after it: the helper's destructor still needs
    // the scene and the updater to take its track out.
    TrackMap map;
    FakeTrackable trackable;
    TrackHelper helper(&trackable, &map.scene, &map.updater, &map.runner, &map.style);
    helper.setVisible(true);
    helper.setVisible(false);
    helper.setVisible(true);
    // Showing twice in a row must not connect the drag signal twice; a second connection would
    // make the single drag below give two requests.
    helper.setVisible(true);
    map.updater.update(minutesAfterEpoch(10));
    QVERIFY(!helper.getTrack()->getSampledPieces().isEmpty());

    QSignalSpy requests(&map.updater, &Carto::Updater::sigSetVisualizationTime);
    emit helper.getTrack()->getCurveGroup()->sigMouseDragTo(QPointF(TrackMap::sceneX(-100.0), 0.5));
    QCOMPARE(requests.size(), 1);
    // Longitude -100 is passed five minutes after the epoch.
    QVERIFY(qAbs((requests.first().at(0).value<MyTime>() - minutesAfterEpoch(5)).toSeconds()) < 1e-3);
}

void TestTrackHelper::realTimeShownButNotDraggable()
{
    TrackMap map;
    FakeTrackable trackable;
    TrackHelper helper(&trackable, &map.scene, &map.updater, &map.runner, &map.style);
    QSignalSpy requests(&map.updater, &Carto::Updater::sigSetVisualizationTime);
    // Dragging is switched off before the track is shown, so this also checks that showing does
    // not switch it back on.
    helper.setDraggable(false);
    helper.setVisible(true);
    map.updater.update(minutesAfterEpoch(10));
    emit helper.getTrack()->getCurveGroup()->sigMouseDragTo(QPointF(1.0, 0.5));
    QCOMPARE(requests.size(), 0);

    // Takes effect on a track that is already visible, with no hide and show in between.
    helper.setDraggable(true);
    emit helper.getTrack()->getCurveGroup()->sigMouseDragTo(QPointF(1.0, 0.5));
    QCOMPARE(requests.size(), 1);
}

void TestTrackHelper::iconDrag_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("requests");
    QTest::newRow("visible track: the drag asks a time") << true << 1;
    QTest::newRow("hidden track: the drag asks nothing") << false << 0;
}

void TestTrackHelper::iconDrag()
{
    QFETCH(bool, visible);
    QFETCH(int, requests);
    TrackMap map;
    auto* icon = new Graphics::IconItem(nullptr);
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    icon->setImage(image);
    icon->setPixmapAnchor(4);
    icon->setPos(1.0, 0.5);
    map.scene.addItem(icon);
    FakeTrackable trackable;
    trackable.icon = icon;
    TrackHelper helper(&trackable, &map.scene, &map.updater, &map.runner, &map.style);
    helper.setVisible(true);
    map.updater.update(minutesAfterEpoch(10));
    // The track is shown and updated first in both rows, so in the hidden row it is visibility,
    // not a lack of sampled points, that stops the request.
    helper.setVisible(visible);
    map.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map.view, Deadline::generousMs));

    QSignalSpy asked(&map.updater, &Carto::Updater::sigSetVisualizationTime);
    // Mapped only once the window is exposed, since showing the view can change its geometry and
    // with it the pixel under the icon.
    const QPoint centre = map.view.mapFromScene(QPointF(1.0, 0.5));
    auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        // As in Qt's own events, a move names no button that caused it and carries the held ones
        // in buttons; the release passes none there, the left button being up by then.
        QMouseEvent event(type, at, map.view.viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(map.view.viewport(), &event);
    };
    testNow = 1000;
    send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    // The clock reads 500 more at the move than at the press.
    testNow = 1500;
    send(QEvent::MouseMove, centre + QPoint(3, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre + QPoint(3, 0), Qt::NoButton);
    QCOMPARE(asked.size(), requests);
    // removeItem hands ownership back to the caller, so the delete is needed. If a check above
    // fails and returns early, the scene still owns the icon.
    map.scene.removeItem(icon);
    delete icon;
}

void TestTrackHelper::trackWindow_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<double>("after");
    QTest::addColumn<int>("streamWindows");
    QTest::newRow("file positions: both sides, no stream window") << false << 3.0 << 0;
    QTest::newRow("streamed positions: after stays, stream window set") << true << 0.0 << 1;
}

void TestTrackHelper::trackWindow()
{
    QFETCH(bool, streamed);
    QFETCH(double, after);
    QFETCH(int, streamWindows);
    TrackMap map;
    FakeTrackable trackable(streamed ? FakeTrackable::Streamed : FakeTrackable::Plain);
    TrackHelper helper(&trackable, &map.scene, &map.updater, &map.runner, &map.style);
    // With 2 h and 3 h, a plain track takes both and the trackable hears nothing. A streamed one
    // takes the 2 h, keeps its zero after side, and the trackable gets one stream window of 2 h.
    helper.setTrackWindow(MyDuration(2.0, MyDuration::HOUR), MyDuration(3.0, MyDuration::HOUR));
    MyDuration before;
    MyDuration afterWindow;
    helper.getTrackWindow(&before, &afterWindow);
    QCOMPARE(before, MyDuration(2.0, MyDuration::HOUR));
    QCOMPARE(afterWindow, MyDuration(after, MyDuration::HOUR));
    QCOMPARE(trackable.streamWindows.size(), streamWindows);
    if (streamWindows > 0)
        QCOMPARE(trackable.streamWindows.first(), MyDuration(2.0, MyDuration::HOUR));
}

void TestTrackHelper::getTrackWindowNullPointer_data()
{
    QTest::addColumn<bool>("nullBefore");
    QTest::addColumn<bool>("nullAfter");
    QTest::newRow("before null") << true << false;
    QTest::newRow("after null") << false << true;
    QTest::newRow("both null") << true << true;
}

void TestTrackHelper::getTrackWindowNullPointer()
{
    QFETCH(bool, nullBefore);
    QFETCH(bool, nullAfter);
    TrackMap map;
    FakeTrackable trackable;
    const TrackHelper helper(&trackable, &map.scene, &map.updater, &map.runner, &map.style);
    // Five seconds differs from the 30 minutes set in setupTrack, so any write to these variables
    // would show.
    MyDuration before(5.0, MyDuration::SECOND);
    MyDuration after(5.0, MyDuration::SECOND);
    QCOMPARE(thrownText([&] { helper.getTrackWindow(nullBefore ? nullptr : &before, nullAfter ? nullptr : &after); }),
             QStringLiteral("NULL pointer in void Orbiscan::Carto::TrackHelper::getTrackWindow(MyDuration*, "
                            "MyDuration*) const"));
    // Even when only one pointer is null, the valid one is left untouched: both are checked before
    // either is written.
    QCOMPARE(before, MyDuration(5.0, MyDuration::SECOND));
    QCOMPARE(after, MyDuration(5.0, MyDuration::SECOND));
}

void TestTrackHelper::streamBoundariesReachTheTrack()
{
    TrackMap map;
    FakeTrackable trackable;
    TrackHelper helper(&trackable, &map.scene, &map.updater, &map.runner, &map.style);
    // Replaces the bounds of 0 to 60 minutes given in setupTrack, through the connection the
    // helper makes to this signal.
    emit trackable.sigUpdateStreamBoundaries(minutesAfterEpoch(3), minutesAfterEpoch(7));
    QCOMPARE(helper.getTrack()->getLowerBound(), minutesAfterEpoch(3));
    QCOMPARE(helper.getTrack()->getUpperBound(), minutesAfterEpoch(7));
}

void TestTrackHelper::destructionUnregisters()
{
    TrackMap map;
    FakeTrackable trackable;
    Track* track = nullptr;
    {
        // The inner block ends the helper's life while the map lives on. Afterwards track is only
        // an address to look up.
        TrackHelper helper(&trackable, &map.scene, &map.updater, &map.runner, &map.style);
        track = helper.getTrack();
        QVERIFY(map.updater.isRegistered(track));
        QVERIFY(hasCurveGroup(map.scene));
    }
    QVERIFY(!map.updater.isRegistered(track));
    QVERIFY(!hasCurveGroup(map.scene));
}

QTEST_MAIN(TestTrackHelper)
#include "tst_TrackHelper.moc"
