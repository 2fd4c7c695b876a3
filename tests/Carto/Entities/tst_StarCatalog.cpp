/*
 * Runs the star catalogue against a small working map: a project built by the factory, a scene, a
 * view, an updater and a sky that turns at a known rate. Most tests build a SkyMap, choose the
 * shipped star file or write a short one, call init(), and then drive the catalogue through
 * level-of-detail signals, track lists or mouse events. Results are read back from star items,
 * track helpers, the updater's registrations and the logged messages. Choices of mode, file and
 * star counts have to come before init(), which reads them once. The current projection and
 * coordinate system are global, so one SkyMap should be alive at a time.
 */
#include "Carto/Entities/StarCatalog.h"

#include "App/StarCatalogLoader.h"
#include "App/WorldView.h"
#include "Carto/Entities/Star.h"
#include "Carto/Entities/StarTrackHelper.h"
#include "Carto/Entities/Track.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/CurveItemGroup.h"
#include "Graphics/ItemType.h"
#include "Graphics/StarItem.h"
#include "Graphics/WorldScene.h"

#include "Deadline.h"
#include "MessageLog.h"
#include "ThrowsAndTimes.h"

#include <CommonFileCcsds.h>
#include <CommonProject.h>
#include <CommonSky.h>
#include <MyDuration.h>
#include <MyException.h>
#include <ProjectBuilder.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;
using Carto::Star;
using Carto::StarCatalog;

namespace {

// The time that curve item groups read in these tests, through the function installed by
// initTestCase(). It stands still until a test assigns it, so gestures take the same time on every
// machine.
qint64 testNow = 0;

// The map view as the catalogue sees it: a graphics view with the level-of-detail signal.
class LodView : public QGraphicsView
{
    Q_OBJECT

signals:
    // Tests emit this themselves to set a level of detail directly, without painting the view at a
    // matching scale.
    void sigLevelOfDetailChanged(double lod);
};

// The sky turns about the polar axis by one degree a minute from noon on, so that a star's
// track runs along the map.
class TurningSky : public Carto::Updatable, public Geometry::ProjectableFrame
{
public:
    void init(Graphics::Scene*, Carto::Updater*) override {}
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 1; }
    void updateGeometry(const MyTime& time) override
    {
        // Signed, so times before noon turn the sky backwards: 11:00 gives -60 and 13:00 gives 60,
        // taken as degrees in the next step.
        const double minutes = (time - at("2024-01-01T12:00:00")).toSeconds() / 60.0;
        // The orientation is set outright from the time and not added to the previous one, so
        // times may be visited in any order and repeated without drift.
        setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, float(minutes)));
    }
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
};

// The sky of a view: an equirectangular map of directions in a 400 by 200 view, the star
// catalogue of a project built through the program's factory, and its counts.
struct SkyMap
{
    // Declared before the builder, which keeps its address: members are destroyed in reverse
    // order, so the factory outlives the project. The projection stands before the scene for the
    // same reason.
    Carto::Factory factory;
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem directions{1.0, 0.0, false};
    Graphics::WorldScene scene{&projection};
    LodView view;
    Geometry::RootTransform root;
    TurningSky sky;
    std::unique_ptr<Carto::Updater> updater;
    QTemporaryDir dir;
    // Goes first: the catalogue stops its tracks while the scene and the updater are there.
    ProjectBuilder builder{&factory};
    // Not owned: it belongs to the builder's project and is valid only as long as the builder is.
    // It would be null if the factory made some other kind of catalogue.
    StarCatalog* catalog = nullptr;

    // The counts are variants so that a test can pass text, a negative number or nothing. An
    // invalid QVariant leaves the property unset, which is how badStarCounts() gets a project
    // without one of them.
    explicit SkyMap(Carto::UpdatableMode mode = Carto::SensorMode, const QVariant& minCount = 100,
                    const QVariant& maxCount = 5000)
        : updater(new Carto::Updater(mode))
    {
        // Has to be set before init(), when the shipped star file is looked up below this
        // directory. The destructor takes it out again so that it doesn't leak into the next test.
        qputenv("WUX_CATALOG_DIR", ORBISCAN_TEST_DATA "/catalog");
        Geometry::setCurrentProjection(&projection);
        Geometry::setCurrentCoordSystem(&directions);
        builder.setTimeSpan(at("2024-01-01T00:00:00"), at("2024-01-02T00:00:00"));
        const int application = builder.project()->getApplicationId();
        if (minCount.isValid())
            builder.setInitialStateProperty(application, QStringLiteral("MinStarCount"), minCount);
        if (maxCount.isValid())
            builder.setInitialStateProperty(application, QStringLiteral("MaxStarCount"), maxCount);
        catalog = dynamic_cast<StarCatalog*>(builder.project()->getSky()->getStarCatalog());
        root.setAsRoot();
        sky.setParentTransform(&root);
        sky.setUpdatable(&sky);
        // Completes the chain root, sky, catalogue. Hanging the catalogue below the sky's rotation
        // is what makes the stars move with time; below the root they would stay put.
        catalog->setParentTransform(sky.getRotation());
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(400, 200);
        // The whole map is 2 by 1 scene units, so a scale of 200 fills the 400 by 200 view
        // exactly. One pixel is then 0.9 degrees, which the drag test relies on.
        view.scale(200, 200);
        view.centerOn(1.0, 0.5);
    }
    ~SkyMap()
    {
        // The globals point to members of this object. The destructor's body runs before the
        // members are destroyed, so they are cleared while the projection and coordinate system
        // still exist.
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
        qunsetenv("WUX_CATALOG_DIR");
    }

    //! The project's own catalogue file, of these lines.
    void useOwnFile(const QStringList& lines)
    {
        // The file lies in the temporary directory and disappears with the SkyMap. Its name is
        // repeated in shortFile(), which expects the path in a warning, so change both together.
        const QString path = dir.filePath(QStringLiteral("stars.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Text);
        // Buffered text reaches the disk when this method returns: the stream is destroyed first
        // and flushes, then the file closes. The lines are therefore complete when a later init()
        // reads them.
        QTextStream out(&file);
        out << "WUX_STAR_VERS = 1.0\n";
        for (const QString& line : lines)
            out << line << "\n";
        catalog->setStarCatalogMode(CommonStarCatalog::eProjectFile);
        catalog->setStarCatalogFileInfo(QFileInfo(path));
    }
    // The view must already show the scene, as the constructor arranges; noViewIsRefused() covers
    // the other case.
    void init() { catalog->init(&scene, updater.get()); }
    Star* starOfHip(quint32 hip) const
    {
        // A linear search that returns the first match, or null if no loaded star has the number.
        // Callers here ask for numbers they wrote to the file themselves.
        for (Star* star : catalog->getStars())
            if (star->getHip() == hip)
                return star;
        return nullptr;
    }
    // Counts tracks by what is really in the scene, independently of the catalogue's own list, so
    // a track left behind after untracking shows up.
    QList<QGraphicsItem*> trackGroups() const
    {
        QList<QGraphicsItem*> groups;
        for (QGraphicsItem* item : scene.items())
            if (item->type() == Graphics::CurveItemGroupType)
                groups << item;
        return groups;
    }
    QStringList sortedTrackedList() const
    {
        QStringList list = catalog->getTrackedStarList();
        // Sorted by value and not as text, so that 10 follows 9. The tests then don't depend on
        // the order in which the catalogue lists its tracked stars.
        std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.toUInt() < b.toUInt(); });
        return list;
    }
};

// Number, right ascension, declination, magnitude. The stars sit on the equator ten degrees apart,
// about 11 pixels in the view, while their dots are under 5 pixels wide, so a click at one can't
// hit its neighbour.
const QStringList threeStars{"1 10 0 2.0", "2 20 0 3.0", "3 30 0 4.0"};

} // namespace

// Qt Test runs the private slots in the order declared, and runs a test once for each row of the
// slot with the same name plus _data. No test keeps a map for the next one.
class TestStarCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void factoryMakesTheCatalogue();
    void readsTheCatalogueFile();
    void levelOfDetail_data();
    void levelOfDetail();
    void followsTheWorldView();
    void trackedStarBeyondTheBlocks();
    void dotSizes_data();
    void dotSizes();
    void hipRounding();
    void trackList_data();
    void trackList();
    void repeatedNumberStartsOneTrack();
    void doubleClick_data();
    void doubleClick();
    void toggleFromAnythingButAStar();
    void untrackingAStarNotTracked();
    void nothingInTheSurfaceView();
    void triggerAndFlags_data();
    void triggerAndFlags();
    void builtInModeSwitchesToTheCatalogue();
    void missingFile();
    void shortFile_data();
    void shortFile();
    void badStarCounts_data();
    void badStarCounts();
    void noViewIsRefused();
    void trackDrawnAndDraggedAlong();
};

void TestStarCatalog::initTestCase()
{
    // The clock is set on the class and not on an object, so it holds for all tests until
    // cleanupTestCase() replaces it with an empty function.
    Graphics::CurveItemGroup::setClock([] { return testNow; });
}

void TestStarCatalog::cleanupTestCase()
{
    Graphics::CurveItemGroup::setClock({});
}

void TestStarCatalog::factoryMakesTheCatalogue()
{
    Carto::Factory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    std::unique_ptr<CommonStarCatalog> created(factory.newStarCatalog(project.get()));
    auto* catalog = dynamic_cast<StarCatalog*>(created.get());
    QVERIFY(catalog);
    QCOMPARE(catalog->metaObject()->className(), "Orbiscan::Carto::StarCatalog");
    QVERIFY(catalog->getName().isEmpty());
    QVERIFY(!catalog->isLoaded());
    QVERIFY(catalog->getStars().isEmpty());
    // A new catalogue allows tracking before it knows its view; doubleClick() shows that init() in
    // a sky view turns this off.
    QVERIFY(catalog->isTrackingEnabled());
    QCOMPARE(catalog->getMinStarCount(), 0);
}

void TestStarCatalog::readsTheCatalogueFile()
{
    SkyMap map;
    map.init();
    QVERIFY(map.catalog->isLoaded());
    QCOMPARE(map.catalog->getStarCatalogMode(), int(CommonStarCatalog::eCatalogFile));
    QCOMPARE(map.catalog->getStarCatalogFile()->getFileInfo().absoluteFilePath(),
             QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/catalog/Stars/WUX_Hipparcos.txt")).absoluteFilePath());
    // The file holds at least this many stars; the figure is the default MaxStarCount passed by
    // the SkyMap constructor.
    QCOMPARE(map.catalog->getStars().size(), 5000);
    QCOMPARE(map.catalog->getMinStarCount(), 100);
    QVERIFY(map.updater->isRegistered(map.catalog));
    // The brightest star first, with its tooltip; every item in the scene, hidden.
    Star* sirius = map.catalog->getStars().constFirst();
    QCOMPARE(sirius->getHip(), 32349u);
    QCOMPARE(sirius->getStarItem()->toolTip(), QStringLiteral("HIP:32349 - Vmag:-1.44"));
    for (Star* star : map.catalog->getStars()) {
        QCOMPARE(star->getItem()->scene(), &map.scene);
        // Loading alone shows nothing, not even the 100 stars that are always shown later: they
        // wait for the first level of detail.
        QVERIFY(!star->getItem()->isVisible());
    }
    // Placed by the graphics pass: right ascension 101.2872, declination -16.7161, seen from
    // inside the sphere (longitude = right ascension in this test's unreversed map).
    map.updater->update(at("2024-01-01T12:00:00"));
    // At noon the sky's turn is zero, so the right ascension can be used as the longitude
    // unchanged. The tolerance of 1e-4 scene units is 0.02 pixels at this view's scale.
    const QPointF expected = map.projection.project(Geometry::GeoCoord(-16.7161, 101.2872));
    QVERIFY(QLineF(sirius->getItem()->pos(), expected).length() < 1e-4);
    // Earlier stars lie above later ones at the same z.
    Star* second = map.catalog->getStars().at(1);
    // No level of detail has been sent, so both items are still hidden, and itemAt() finds visible
    // items only. Moving the second star onto the first then leaves the stacking order to decide
    // which is found.
    sirius->getItem()->setVisible(true);
    second->getItem()->setVisible(true);
    second->getItem()->setPos(sirius->getItem()->pos());
    QCOMPARE(map.scene.itemAt(sirius->getItem()->pos(), map.view.transform()), sirius->getItem());
}

void TestStarCatalog::levelOfDetail_data()
{
    QTest::addColumn<double>("lod");
    // The rows fit blocks of 500 stars, one for each 500 of detail begun, with MinStarCount as the
    // floor and the loaded stars as the ceiling. 600 begins a second block, giving 1000 stars;
    // 1000.5 begins a third, giving 1500.
    QTest::addColumn<int>("shown"); // stars 0 to shown - 1 are shown, the rest hidden
    QTest::newRow("0: the 100 always shown") << 0.0 << 100;
    QTest::newRow("600: two blocks") << 600.0 << 1000;
    QTest::newRow("exactly 1000: still two blocks") << 1000.0 << 1000;
    QTest::newRow("1000.5: three blocks") << 1000.5 << 1500;
    QTest::newRow("beyond the last block: all") << 100000.0 << 5000;
}

void TestStarCatalog::levelOfDetail()
{
    QFETCH(double, lod);
    QFETCH(int, shown);

    SkyMap map;
    map.init();
    emit map.view.sigLevelOfDetailChanged(lod);
    const QList<Star*>& stars = map.catalog->getStars();
    // Starts at the list's size, meaning none hidden, so the last row passes when all 5000 are
    // visible.
    int firstHidden = stars.size();
    int visibleCount = 0;
    for (int i = 0; i < stars.size(); ++i) {
        if (stars.at(i)->getItem()->isVisible())
            ++visibleCount;
        else if (firstHidden == stars.size())
            firstHidden = i;
    }
    QCOMPARE(firstHidden, shown);
    // Both checks are needed: the first hidden index proves there is no gap before it, and the
    // equal count proves that no star beyond it is visible.
    QCOMPARE(visibleCount, shown);
}

void TestStarCatalog::followsTheWorldView()
{
    SkyMap map;
    App::WorldView worldView;
    map.view.setScene(nullptr);
    worldView.setScene(&map.scene);
    worldView.setFixedSize(400, 200);
    map.init();
    // Painted at a scale of 600, the view reports that level of detail: two blocks are shown.
    worldView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&worldView, Deadline::generousMs));
    worldView.setTransform(QTransform::fromScale(600, 600));
    // repaint() paints at once, so the new scale has been reported and handled before the
    // visibility checks; update() would only schedule it.
    worldView.viewport()->repaint();
    const QList<Star*>& stars = map.catalog->getStars();
    QVERIFY(stars.at(999)->getItem()->isVisible());
    QVERIFY(!stars.at(1000)->getItem()->isVisible());
}

void TestStarCatalog::trackedStarBeyondTheBlocks()
{
    SkyMap map;
    map.init();
    emit map.view.sigLevelOfDetailChanged(0.0);
    Star* far = map.catalog->getStars().at(3000);
    QVERIFY(!far->getItem()->isVisible());

    // Tracking shows the star immediately, without a new level of detail. The signal sent after
    // the checks proves that a tracked star is also spared when the blocks are hidden again.
    map.catalog->setStarTrackList({QString::number(far->getHip())});
    QVERIFY(far->isHighlighted());
    QVERIFY(far->getItem()->isVisible());
    emit map.view.sigLevelOfDetailChanged(0.0);
    QVERIFY(far->getItem()->isVisible());

    // Untracked, it stays shown until the next level of detail.
    map.catalog->setStarTrackList({});
    QVERIFY(!far->isHighlighted());
    QVERIFY(far->getItem()->isVisible());
    emit map.view.sigLevelOfDetailChanged(0.0);
    QVERIFY(!far->getItem()->isVisible());
}

void TestStarCatalog::dotSizes_data()
{
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("6.56: about 3 pixels") << 6.56 << 3.0 << "HIP:7 - Vmag:6.56";
    QTest::newRow("-1.44: about 11 pixels") << -1.44 << 11.0 << "HIP:7 - Vmag:-1.44";
    // All three rows follow 20 / (magnitude + 3.44) + 1: 6.56 gives 20 / 10 + 1 = 3, and -1.44
    // gives 20 / 2 + 1 = 11. Brighter stars have smaller magnitudes and so larger dots.
    QTest::newRow("0: 20 / 3.44 + 1") << 0.0 << 20.0 / 3.44 + 1.0 << "HIP:7 - Vmag:0";
}

void TestStarCatalog::dotSizes()
{
    QFETCH(double, magnitude);
    QFETCH(double, diameter);
    QFETCH(QString, toolTip);

    Star star(7, 0.0, 0.0, magnitude);
    QVERIFY(!star.getItem());
    QVERIFY(!star.isHighlighted());
    // The test takes ownership of the item, since no scene does. The second createItem() call must
    // return this same item; a new one would have no owner here.
    std::unique_ptr<Graphics::StarItem> item(star.createItem());
    QCOMPARE(star.createItem(), item.get());
    QVERIFY(qAbs(item->rect().width() - diameter) < 1e-5);
    QCOMPARE(item->toolTip(), toolTip);
    QVERIFY(!item->isVisible());
    QCOMPARE(item->zValue(), 101.0);
}

void TestStarCatalog::hipRounding()
{
    SkyMap map(Carto::SensorMode, 0, 10);
    // The expected numbers show that fractions don't round at one half: 17.95 becomes 18, but
    // 17.85 becomes 17.
    map.useOwnFile({"17.95 10 20 1.0", "17.85 10 20 1.0", "32349 90 0 1.0"});
    map.init();
    QCOMPARE(map.catalog->getStars().size(), 3);
    QCOMPARE(map.catalog->getStars().at(0)->getHip(), 18u);
    QCOMPARE(map.catalog->getStars().at(1)->getHip(), 17u);
    // Right ascension 90, declination 0: on the y axis, very far away.
    const QVector3D p = map.catalog->getStars().at(2)->getPosition();
    // The cosine of 90 degrees is not exactly zero in floating point. In double precision the
    // remainder, about 6e-17, times the distance of 1e10 stays far below 1; in single precision,
    // about 4e-8, it would give some 437 and fail.
    QVERIFY(qAbs(p.x()) < 1.0f && qAbs(p.z()) < 1.0f);
    QVERIFY(qAbs(p.y() / 1.0e10f - 1.0f) < 1e-6f);
}

void TestStarCatalog::trackList_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("tracked");

    QTest::newRow("1, abc, 3: stars 1 and 3") << QStringList{"1", "abc", "3"} << QStringList{} << QStringList{"1", "3"};
    QTest::newRow("the list replaces the tracked stars")
        << QStringList{"1", "3"} << QStringList{"2", "3"} << QStringList{"2", "3"};
    // The second list holds one empty string because trackList() skips a list with no entries at
    // all. The empty text matches no star, so stars 1 and 2 are both untracked.
    QTest::newRow("empty list untracks all") << QStringList{"1", "2"} << QStringList{""} << QStringList{};
    QTest::newRow("unknown numbers are passed over")
        << QStringList{"99", "-1", "2"} << QStringList{} << QStringList{"2"};
}

void TestStarCatalog::trackList()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, tracked);

    SkyMap map(Carto::SensorMode, 0, 10);
    map.useOwnFile(threeStars);
    map.init();
    map.catalog->setStarTrackList(first);
    if (!second.isEmpty())
        map.catalog->setStarTrackList(second);

    QCOMPARE(map.sortedTrackedList(), tracked);
    QCOMPARE(map.trackGroups().size(), tracked.size());
    for (Star* star : map.catalog->getStars()) {
        const bool isTracked = tracked.contains(QString::number(star->getHip()));
        QCOMPARE(star->isHighlighted(), isTracked);
        Carto::StarTrackHelper* helper = map.catalog->getTrackHelper(star);
        // A helper exists exactly while its star is tracked, so the highlight, the helper, the
        // list and the scene's track groups must all agree for each star.
        QCOMPARE(helper != nullptr, isTracked);
        if (helper) {
            QVERIFY(helper->isStarted());
            QVERIFY(map.updater->isRegistered(helper->getTrack()));
            QVERIFY(helper->getTrack()->isVisible());
            // The bounds are the project's time span as set by the SkyMap constructor, while the
            // window of an hour each way limits what is drawn around the current time.
            QCOMPARE(helper->getTrack()->getLowerBound(), at("2024-01-01T00:00:00"));
            QCOMPARE(helper->getTrack()->getUpperBound(), at("2024-01-02T00:00:00"));
            QCOMPARE(helper->getTrack()->getWindowBefore(), MyDuration(1.0, MyDuration::HOUR));
            QCOMPARE(helper->getTrack()->getWindowAfter(), MyDuration(1.0, MyDuration::HOUR));
        }
    }
}

void TestStarCatalog::repeatedNumberStartsOneTrack()
{
    SkyMap map(Carto::SensorMode, 0, 10);
    map.useOwnFile(threeStars);
    map.init();
    map.catalog->setStarTrackList({"2", "2"});
    QCOMPARE(map.catalog->getTrackedStarList(), QStringList{"2"});
    QCOMPARE(map.trackGroups().size(), 1);
    Carto::StarTrackHelper* helper = map.catalog->getTrackHelper(map.starOfHip(2));

    // Listed again, twice: the same track goes on.
    map.catalog->setStarTrackList({"2", "3", "2"});
    // The same helper object must still be there: a star in both the old and the new list is left
    // alone, not stopped and started again.
    QCOMPARE(map.catalog->getTrackHelper(map.starOfHip(2)), helper);
    QCOMPARE(map.sortedTrackedList(), (QStringList{"2", "3"}));
    QCOMPARE(map.trackGroups().size(), 2);

    // Tracking a tracked star keeps its one track too.
    map.catalog->setTrackingStar(map.starOfHip(3), true);
    QCOMPARE(map.trackGroups().size(), 2);

    // Untracking all leaves no track behind, in the scene or the updater.
    Carto::Track* track = helper->getTrack();
    map.catalog->setStarTrackList({});
    QVERIFY(map.trackGroups().isEmpty());
    QVERIFY(!map.updater->isRegistered(track));
    QVERIFY(map.catalog->getTrackedStarList().isEmpty());
}

void TestStarCatalog::doubleClick_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("tracks");
    QTest::newRow("sensor view: tracks") << int(Carto::SensorMode) << true;
    QTest::newRow("nadir view: tracks") << int(Carto::NadirMode) << true;
    QTest::newRow("sky view: changes nothing") << int(Carto::SkyMode) << false;
}

void TestStarCatalog::doubleClick()
{
    QFETCH(int, mode);
    QFETCH(bool, tracks);

    SkyMap map(Carto::UpdatableMode(mode), 0, 10);
    map.useOwnFile(threeStars);
    map.init();
    QCOMPARE(map.catalog->isTrackingEnabled(), tracks);
    // With MinStarCount at 0, a level of detail of 0 would show no star. Anything above it opens
    // the first block, which covers all three.
    emit map.view.sigLevelOfDetailChanged(1.0);
    // Needed for the sky view row: there the catalogue is not triggered by time, as
    // triggerAndFlags() shows, so update() alone would not place the stars.
    map.updater->updateOnProjectionChanged(at("2024-01-01T12:00:00"));
    map.updater->update(at("2024-01-01T12:00:00"));
    map.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map.view, Deadline::generousMs));

    Star* star = map.starOfHip(2);
    QVERIFY(star->getItem()->isVisible());
    const QPoint where = map.view.mapFromScene(star->getItem()->pos());
    QTest::mouseDClick(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QTest::mouseRelease(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QCOMPARE(star->isHighlighted(), tracks);
    QCOMPARE(map.catalog->getTrackedStarList(), tracks ? QStringList{"2"} : QStringList{});

    // A second double click untracks it again.
    QTest::mouseDClick(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QTest::mouseRelease(map.view.viewport(), Qt::LeftButton, Qt::NoModifier, where);
    // Time has not advanced since the first double click, so the star is still under the same
    // pixel. In the sky view neither click changes anything, and the check holds there as well.
    QVERIFY(!star->isHighlighted());
    QVERIFY(map.catalog->getTrackedStarList().isEmpty());

    // The broker's list works in every view.
    map.catalog->setStarTrackList({"3"});
    QCOMPARE(map.catalog->getTrackedStarList(), QStringList{"3"});
}

void TestStarCatalog::toggleFromAnythingButAStar()
{
    SkyMap map(Carto::SensorMode, 0, 10);
    map.useOwnFile(threeStars);
    map.init();
    const QString text =
        thrownText([&] { QMetaObject::invokeMethod(map.catalog, "slotToggleStarTrack", Qt::DirectConnection); });
    QCOMPARE(text, QStringLiteral("This function (void Orbiscan::Carto::StarCatalog::slotToggleStarTrack()) must me "
                                  "called through a signal by a Star object"));
}

void TestStarCatalog::untrackingAStarNotTracked()
{
    SkyMap map(Carto::SensorMode, 0, 10);
    map.useOwnFile(threeStars);
    map.init();
    // Untracking by star is strict and throws if there is no helper. Replacing the whole list is
    // lenient: setStarTrackList() with nothing tracked passes quietly.
    const QString text = thrownText([&] { map.catalog->setTrackingStar(map.starOfHip(1), false); });
    QCOMPARE(text, QStringLiteral("Can't find a StarTrackHelper value in the tracked star map (void "
                                  "Orbiscan::Carto::StarCatalog::setTrackingStar(Orbiscan::Carto::Star*, bool))"));
}

void TestStarCatalog::nothingInTheSurfaceView()
{
    SkyMap map(Carto::SurfaceMode);
    MessageLog log;
    map.init();
    QVERIFY(!map.catalog->isLoaded());
    QVERIFY(map.catalog->getStars().isEmpty());
    QVERIFY(map.scene.items().isEmpty());
    QVERIFY(!map.updater->isRegistered(map.catalog));
    // In this mode init() leaves even the catalogue mode as it was, whereas the sky view switches
    // it to the file; see builtInModeSwitchesToTheCatalogue().
    QCOMPARE(map.catalog->getStarCatalogMode(), int(CommonStarCatalog::eBuiltin));
    // This number is in the shipped file, but no stars were loaded for this view, so the request
    // finds nothing and must pass without a message.
    map.catalog->setStarTrackList({"32349"});
    QVERIFY(map.catalog->getTrackedStarList().isEmpty());
    QVERIFY(log.warnings().isEmpty() && log.criticals().isEmpty());
}

void TestStarCatalog::triggerAndFlags_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("trigger");
    QTest::newRow("surface") << 0 << 0;
    QTest::newRow("sensor") << 1 << 1;
    QTest::newRow("sky: projection changes only") << 2 << 0;
    QTest::newRow("nadir") << 3 << 1;
    QTest::newRow("zenith") << 4 << 1;
}

void TestStarCatalog::triggerAndFlags()
{
    QFETCH(int, mode);
    QFETCH(int, trigger);
    SkyMap map;
    // The mode is the argument and not that of the map's updater, so one map that was never
    // initialised serves for each row.
    QCOMPARE(int(map.catalog->getUpdateTrigger(Carto::UpdatableMode(mode))), trigger);
    QCOMPARE(map.catalog->getUpdateFlags(Carto::UpdatableMode(mode)), 2);
}

void TestStarCatalog::builtInModeSwitchesToTheCatalogue()
{
    SkyMap map(Carto::SkyMode, 0, 3);
    QCOMPARE(map.catalog->getStarCatalogMode(), int(CommonStarCatalog::eBuiltin));
    // Created before init() so that the messages logged during loading are caught.
    MessageLog log;
    map.init();
    QCOMPARE(log.warnings(), QStringList{"Warning: built-in star catalog is currently not supported, switching to "
                                         "catalog mode"});
    QCOMPARE(map.catalog->getStarCatalogMode(), int(CommonStarCatalog::eCatalogFile));
    QCOMPARE(map.catalog->getStars().size(), 3);
}

void TestStarCatalog::missingFile()
{
    SkyMap map(Carto::SensorMode, 0, 10);
    map.catalog->setStarCatalogMode(CommonStarCatalog::eProjectFile);
    const QString path = map.dir.filePath(QStringLiteral("absent.txt"));
    map.catalog->setStarCatalogFileInfo(QFileInfo(path));
    MessageLog log;
    map.init();
    QCOMPARE(log.criticals(), QStringList{QStringLiteral("The star catalog file (%1) doesn't exist!").arg(path)});
    // A missing file still counts as loaded, with no stars. That state is what keeps the later
    // load() from reading the file that has since been written, although load() returns true.
    QVERIFY(map.catalog->isLoaded());
    QVERIFY(map.catalog->getStars().isEmpty());
    QVERIFY(map.updater->isRegistered(map.catalog));
    // Read once: a file that appears later is not read.
    map.useOwnFile(threeStars);
    App::StarCatalogLoader loader;
    QVERIFY(loader.load(map.catalog, 3));
    QVERIFY(map.catalog->getStars().isEmpty());
}

void TestStarCatalog::shortFile_data()
{
    QTest::addColumn<QVariant>("maxCount");
    QTest::addColumn<int>("stars");
    QTest::addColumn<bool>("warned");
    QTest::newRow("10 asked of 3: all 3, with the warning") << QVariant(10) << 3 << true;
    // Taken as unsigned, -1 becomes the largest value, far more than the three stars present, so
    // it acts as a request for all of them.
    QTest::newRow("negative, taken as unsigned: all, with the warning") << QVariant(-1) << 3 << true;
    QTest::newRow("2 of 3") << QVariant(2) << 2 << false;
    QTest::newRow("0: none") << QVariant(0) << 0 << false;
    // Text that converts to a number is accepted; badStarCounts() covers text that doesn't.
    QTest::newRow("a numeric text") << QVariant(QStringLiteral("2")) << 2 << false;
}

void TestStarCatalog::shortFile()
{
    QFETCH(QVariant, maxCount);
    QFETCH(int, stars);
    QFETCH(bool, warned);

    SkyMap map(Carto::SensorMode, 0, maxCount);
    map.useOwnFile(threeStars);
    MessageLog log;
    map.init();
    QCOMPARE(map.catalog->getStars().size(), stars);
    const QString path = map.dir.filePath(QStringLiteral("stars.txt"));
    const QStringList expected{QStringLiteral("The number of stars to load is greater than the stars in the catalog "
                                              "(%1). Limit set tonumber of stars in the catalog.")
                                   .arg(path)};
    // Whole lists are compared, so the warning must appear exactly once, and no other may
    // accompany it.
    QCOMPARE(log.warnings(), warned ? expected : QStringList{});
}

void TestStarCatalog::badStarCounts_data()
{
    QTest::addColumn<QVariant>("minCount");
    QTest::addColumn<QVariant>("maxCount");
    QTest::newRow("MinStarCount missing") << QVariant() << QVariant(10);
    QTest::newRow("MaxStarCount missing") << QVariant(0) << QVariant();
    QTest::newRow("MinStarCount not a number") << QVariant(QStringLiteral("abc")) << QVariant(10);
    QTest::newRow("MaxStarCount not a number") << QVariant(0) << QVariant(QStringLiteral("ten"));
}

void TestStarCatalog::badStarCounts()
{
    QFETCH(QVariant, minCount);
    QFETCH(QVariant, maxCount);

    SkyMap map(Carto::SensorMode, minCount, maxCount);
    map.useOwnFile(threeStars);
    // The counts are checked before anything is loaded or registered: after the exception the
    // catalogue is empty and the updater doesn't know it.
    QCOMPARE(thrownText([&] { map.init(); }), QStringLiteral("Invalid StarCount at StarCatalog initialization."));
    QVERIFY(map.catalog->getStars().isEmpty());
    QVERIFY(!map.updater->isRegistered(map.catalog));
}

void TestStarCatalog::noViewIsRefused()
{
    SkyMap map(Carto::SensorMode, 0, 10);
    map.useOwnFile(threeStars);
    // Without this the scene would still have the view given to it in the constructor, and init()
    // would succeed.
    map.view.setScene(nullptr);
    QCOMPARE(thrownText([&] { map.init(); }), QStringLiteral("WorldView is not defined in getWorldView"));
}

void TestStarCatalog::trackDrawnAndDraggedAlong()
{
    SkyMap map(Carto::SensorMode, 0, 10);
    // Longitude 0 lies in the middle of this map. An hour of turning each way stays clear of the
    // edges, where a track would jump to the other side and spoil the width measured below.
    map.useOwnFile({"1 0 0 1.0"});
    map.init();
    emit map.view.sigLevelOfDetailChanged(0.0);
    map.catalog->setStarTrackList({"1"});
    const MyTime noon = at("2024-01-01T12:00:00");
    map.updater->update(noon);

    // The track follows the turning sky an hour either side: sixty degrees of longitude.
    Star* star = map.starOfHip(1);
    Carto::Track* track = map.catalog->getTrackHelper(star)->getTrack();
    const QList<Carto::Track::Piece>& pieces = track->getSampledPieces();
    QVERIFY(!pieces.isEmpty());
    double minX = 1e9;
    double maxX = -1e9;
    for (const auto& piece : pieces)
        for (const QPointF& p : piece.points) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
        }
    // From 11:00 to 13:00 the sky turns 120 degrees. With 360 degrees across 2 scene units that is
    // 2 * 120 / 360, or about 0.667.
    QVERIFY2(qAbs((maxX - minX) - 2.0 * 120.0 / 360.0) < 1e-3, qPrintable(QString::number(maxX - minX)));

    // A drag that starts on the star asks for the time of the nearest point of its track.
    map.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map.view, Deadline::generousMs));
    QSignalSpy requests(map.updater.get(), &Carto::Updater::sigSetVisualizationTime);
    const QPoint from = map.view.mapFromScene(star->getItem()->pos());
    // Builds the events by hand to control the held buttons: a move is caused by no button, but
    // has to report the left one as down to count as a drag.
    auto send = [&](QEvent::Type type, const QPoint& where, Qt::MouseButtons buttons) {
        QMouseEvent event(type, where, map.view.viewport()->mapToGlobal(where),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(map.view.viewport(), &event);
    };
    testNow = 1000;
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    testNow = 1500;
    send(QEvent::MouseMove, from + QPoint(10, 0), Qt::LeftButton);
    // The second move is needed because a request uses the pointer's previous position: this one,
    // at 20 pixels, asks for the time at 10.
    send(QEvent::MouseMove, from + QPoint(20, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(20, 0), Qt::NoButton);
    QVERIFY(!requests.isEmpty());
    // The last request: the pointer's previous position, 10 pixels east of the star: 9 degrees
    // of longitude, 9 minutes of the sky's turn, one way or the other.
    const MyTime asked = requests.constLast().at(0).value<MyTime>();
    // 10 pixels at 0.9 degrees each make 9 degrees, hence 540 seconds. The 30 seconds allowed are
    // half a degree, a little over half a pixel, which covers the rounding of the star's position
    // to a whole pixel.
    QVERIFY2(qAbs(qAbs((asked - noon).toSeconds()) - 9.0 * 60.0) < 30.0,
             qPrintable(QString::number((asked - noon).toSeconds())));
}

// Supplies a main() with a QApplication, which the views need. The include after it brings in the
// generated code for the Q_OBJECT classes defined in this source file.
QTEST_MAIN(TestStarCatalog)
#include "tst_StarCatalog.moc"
