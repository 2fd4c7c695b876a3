#include "Carto/Entities/Component.h"
#include "Carto/Entities/Track.h"
#include "Carto/FramePrefetch.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/GeometricalPath.h"
#include "Geometry/RootTransform.h"
#include "Geometry/Rotation.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Geometry/Translation.h"

#include "OrbitData.h"

#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonLineStyle.h>
#include <CommonOrientation.h>
#include <CommonPosition.h>
#include <CommonQuaternion.h>
#include <ProjectBuilder.h>

#include <QtTest>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

using namespace Orbiscan;
using Carto::Component;

namespace {

enum Source { Orbit, OrbitAndAttitude, Constant, Stream, Unloaded };

/*
 * Frames above the components that move with the time, as a body's do: the components hang in a
 * plane that turns, shifted from a centre that lies on the root's path, and the root spins. From a
 * component, a point is turned, shifted, then turned back by the spin. Within [gapFrom, gapTo)
 * the shift has no place (its data gave none).
 */
/*
 * Reads, in the graphics pass, the scene position of every component of a fleet as a
 * satellite's icon does, and of one of them also a second later, its frame brought there and
 * back as a turning icon does.
 */
struct ScenePositions : Carto::Updatable
{
    const std::vector<std::unique_ptr<Component>>* components = nullptr;
    std::unique_ptr<Geometry::GeometricalPath> later;
    std::vector<Geometry::SceneCoord> points;
    Geometry::SceneCoord secondLater;

    void init(Graphics::Scene*, Carto::Updater* updater) override { updater->registerUpdatable(this); }
    void updateGraphics(const MyTime& time) override
    {
        points.clear();
        for (const auto& component : *components)
            points.push_back(component->getScenePosition());
        Component& first = *components->front();
        if (!later)
            later = std::make_unique<Geometry::GeometricalPath>(first.getTransform());
        later->update(time + MyDuration(0, 1.0));
        secondLater = first.getScenePosition();
        later->update(time);
    }
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return Carto::GraphicsPass; }
};

bool sameBits(const QPointF& a, const QPointF& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct TurningFrames : Carto::Updatable
{
    Geometry::Rotation spin;
    Geometry::Translation centre;
    Geometry::Translation shift;
    Geometry::Rotation plane;
    double gapFrom = 0.0;
    double gapTo = 0.0;
    MyTime epoch;

    TurningFrames(Geometry::Transform* top, const MyTime& from)
        : epoch(from)
    {
        centre.setParent(top);
        spin.setParent(&centre);
        shift.setParent(&centre);
        plane.setParent(&shift);
        for (Geometry::Transform* node :
             {static_cast<Geometry::Transform*>(&spin), static_cast<Geometry::Transform*>(&centre),
              static_cast<Geometry::Transform*>(&shift), static_cast<Geometry::Transform*>(&plane)})
            node->setOwner(this);
        spin.setAsRoot();
    }
    void init(Graphics::Scene*, Carto::Updater* updater) override { updater->registerUpdatable(this); }
    void updateGeometry(const MyTime& time) override
    {
        const float s = float((time - epoch).toSeconds());
        spin.setQuaternion(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, s * 0.004178f));
        plane.setQuaternion(QQuaternion::fromAxisAndAngle(1.0f, 0.0f, 0.0f, 30.0f + s * 0.01f));
        shift.setOffset(QVector3D(10.0f + s * 0.002f, -4.0f, 2.5f));
        shift.setPlaced(!(s >= gapFrom && s < gapTo));
    }
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return Carto::GeometryPass; }
};

/*
 * Components under one root, each with a data source of its own: most the circular orbit file
 * (some with an attitude file too), a few a constant place, a stream, or a file unloaded after
 * their initialisation; all registered with one updater.
 */
struct Fleet
{
    ProjectBuilder builder;
    Geometry::RootTransform root;
    Carto::Updater updater{Carto::SurfaceMode};
    std::unique_ptr<TurningFrames> turning;
    std::vector<std::unique_ptr<Component>> components;
    std::vector<Source> sources;

    //! \a turningFrames hangs the components in TurningFrames, rooted at its spin.
    Fleet(int count, bool readAhead, bool turningFrames = false)
    {
        if (turningFrames) {
            turning = std::make_unique<TurningFrames>(&root, OrbitData::epoch());
            turning->init(nullptr, &updater);
        } else {
            root.setAsRoot();
        }
        updater.setReadAhead(readAhead);
        for (int i = 0; i < count; ++i) {
            const Source source = i % 50 == 7    ? Constant
                                  : i % 50 == 13 ? Stream
                                  : i % 50 == 21 ? Unloaded
                                  : i % 3 == 0   ? OrbitAndAttitude
                                                 : Orbit;
            auto component = std::make_unique<Component>(builder.project());
            auto* geometry = new CommonGeometry(builder.project());
            component->setGeometry(geometry);
            CommonPosition* position = OrbitData::setCircularOrbit(geometry, builder.project());
            if (source == Constant) {
                position->setDataKind(CommonValue::CONSTANT);
                position->setConstantValue(QVariant::fromValue(QVector3D(7000.0f + i, 10.0f, -3.0f)));
            } else if (source == Stream) {
                position->setDataKind(CommonValue::STREAM);
                position->setStreamId(QStringLiteral("S%1").arg(i));
            }
            if (source == OrbitAndAttitude) {
                auto* orientation = new CommonOrientation(builder.project());
                auto* quaternion = new CommonQuaternion(builder.project());
                auto* file = new CommonFileCcsds(builder.project());
                file->setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/spin_z.aem")));
                quaternion->setFile(file);
                quaternion->setDataKind(CommonValue::FILE);
                orientation->setQuaternion(quaternion);
                geometry->setOrientation(orientation);
            }
            component->setParentTransform(turning ? static_cast<Geometry::Transform*>(&turning->plane) : &root);
            component->init(nullptr, &updater);
            if (source == Unloaded)
                position->getFile()->unloadData();
            components.push_back(std::move(component));
            sources.push_back(source);
        }
    }

    QVector3D offsetOf(size_t i)
    {
        return static_cast<Geometry::Translation*>(components[i]->getTransform())->getOffset();
    }
    QQuaternion turnOf(size_t i) { return components[i]->getRotation()->getQuaternion(); }
    //! How many components have data that can be read ahead now.
    int readable() const
    {
        int count = 0;
        Component::FrameSources sources;
        for (const auto& component : components)
            count += component->framesReadAhead(&sources) ? 1 : 0;
        return count;
    }
};

QString dataFile(const char* name)
{
    return QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/") + QLatin1String(name);
}

// The ways a data file changes under the read-ahead between two passes.
enum Change {
    Replaced,         // a new file of another orbit, loaded, made once the old one is deleted
    ReplacedUnloaded, // the same, left for the pass to load
    LoadedAgain,      // read again from the disk
    Renamed,          // named another orbit, and loaded
    Dropped,          // unloaded, for the pass to load again
    AttitudeReplaced, // a new attitude file, loaded, made once the old one is deleted
    EveryChange,      // each of these in turn
};

// Gives the file-read components i, i + stride... of the fleet the change of the tick.
void changeFiles(Fleet& fleet, Change change, int tick)
{
    const size_t stride = 7;
    for (size_t i = size_t(tick) % stride; i < fleet.components.size(); i += stride) {
        CommonGeometry* geometry = fleet.components[i]->getGeometry();
        CommonPosition* position = geometry->getPosition();
        auto* quaternion = geometry->getOrientation()
                               ? dynamic_cast<CommonQuaternion*>(geometry->getOrientation()->getFirst())
                               : nullptr;
        const Change now = change == EveryChange ? Change((tick + int(i)) % EveryChange) : change;
        // The two orbits and the two attitudes in turn, so that data read from the wrong file show.
        const bool odd = (tick + int(i / stride)) % 2 != 0;
        const QString orbit = dataFile(odd ? "two_segments_hermite.oem" : "circular_lagrange.oem");
        const QString attitude = dataFile(odd ? "gap_two_segments.aem" : "spin_z.aem");
        if (now == AttitudeReplaced) {
            if (!quaternion || quaternion->getDataKind() != CommonValue::FILE)
                continue;
            quaternion->setFile(nullptr);
            auto* file = new CommonFileCcsds(fleet.builder.project());
            file->setFileInfo(QFileInfo(attitude));
            quaternion->setFile(file);
            file->loadData();
            continue;
        }
        if (position->getDataKind() != CommonValue::FILE)
            continue;
        switch (now) {
        case Replaced:
        case ReplacedUnloaded: {
            // Deleted first, the old file leaves its place to the new one, often at the same address.
            position->setFile(nullptr);
            auto* file = new CommonFileCcsds(fleet.builder.project());
            file->setFileInfo(QFileInfo(orbit));
            position->setFile(file);
            if (now == Replaced)
                file->loadData();
            break;
        }
        case LoadedAgain:
            position->getFile()->loadData(CommonFileCcsds::READ_MODE, true);
            break;
        case Renamed:
            position->getFile()->setFileInfo(QFileInfo(orbit));
            position->getFile()->loadData();
            break;
        case Dropped:
            position->getFile()->unloadData();
            break;
        default:
            break;
        }
    }
}

MyTime at(double seconds)
{
    return OrbitData::epoch() + MyDuration(0, seconds);
}

} // namespace

class TestFramePrefetch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameFramesAsThePassesAlone_data();
    void sameFramesAsThePassesAlone();
    void fewComponentsAreLeftToTheirPasses();
    void unregisteredComponentsAreNotRead();
    void shownTracksHaveTheirWindowEndsReadAhead_data();
    void shownTracksHaveTheirWindowEndsReadAhead();
    void filesChangedAtEveryTick_data();
    void filesChangedAtEveryTick();
    void readersOfOneFileShareAJob_data();
    void readersOfOneFileShareAJob();
};

void TestFramePrefetch::sameFramesAsThePassesAlone_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::newRow("forward by ticks") << QVector<double>{600.0, 606.0, 612.0, 618.0};
    QTest::newRow("backward, then a jump") << QVector<double>{3000.0, 2400.0, 1200.5, 4800.25};
    QTest::newRow("the same time again") << QVector<double>{900.0, 900.0};
    // The orbit file runs from 0 to 7,200 s: beyond it a component has no place, read ahead or not.
    QTest::newRow("beyond the orbit file's ends") << QVector<double>{600.0, 9000.0, -600.0, 1200.0};
}

void TestFramePrefetch::sameFramesAsThePassesAlone()
{
    // Read ahead or by each pass, every component gets the same frame, to the bit, whatever
    // its data: those that cannot be read ahead are read by their passes.
    QFETCH(QVector<double>, times);
    const int count = Carto::FramePrefetch::minimumComponents + 44;
    Fleet ahead(count, true);
    Fleet alone(count, false);
    int firstCount = -1;
    for (double t : times) {
        ahead.updater.update(at(t));
        alone.updater.update(at(t));
        if (firstCount < 0)
            firstCount = ahead.updater.readAheadCount();
        for (size_t i = 0; i < ahead.components.size(); ++i) {
            QCOMPARE(ahead.offsetOf(i), alone.offsetOf(i));
            QCOMPARE(ahead.turnOf(i), alone.turnOf(i));
        }
    }
    // The orbits moved, and the attitude files turned their components.
    QVERIFY(ahead.offsetOf(1) != QVector3D());
    QVERIFY(!qFuzzyCompare(ahead.turnOf(0), QQuaternion()));
    // What could be read ahead was: every orbit and attitude and the constants, not the
    // streams; the unloaded files not at first, and from the pass after the one that loaded
    // them on. None when reading ahead is off.
    int readable = 0;
    int unloaded = 0;
    for (Source source : ahead.sources) {
        readable += source == Orbit || source == OrbitAndAttitude || source == Constant ? 1 : 0;
        unloaded += source == Unloaded ? 1 : 0;
    }
    QCOMPARE(firstCount, readable);
    QCOMPARE(ahead.updater.readAheadCount(), readable + unloaded);
    QCOMPARE(alone.updater.readAheadCount(), 0);
}

void TestFramePrefetch::fewComponentsAreLeftToTheirPasses()
{
    Fleet few(Carto::FramePrefetch::minimumComponents - 1, true);
    few.updater.update(at(600.0));
    QCOMPARE(few.updater.readAheadCount(), 0);
    QVERIFY(few.offsetOf(1) != QVector3D());
}

void TestFramePrefetch::unregisteredComponentsAreNotRead()
{
    const int count = Carto::FramePrefetch::minimumComponents + 100;
    Fleet fleet(count, true);
    fleet.updater.update(at(600.0));
    const int before = fleet.updater.readAheadCount();
    for (int i = 0; i < 5; ++i)
        fleet.updater.unregisterUpdatable(fleet.components[size_t(i)].get());
    fleet.updater.update(at(660.0));
    // The rest are read ahead, those whose files their passes loaded meanwhile too; not the streams.
    int rest = 0;
    for (size_t i = 5; i < fleet.sources.size(); ++i)
        rest += fleet.sources[i] != Stream ? 1 : 0;
    QVERIFY(before > 0);
    QCOMPARE(fleet.updater.readAheadCount(), rest);
    // Unregistered, a component is not moved any more.
    QCOMPARE(fleet.offsetOf(1), [&] {
        Fleet reference(count, false);
        reference.updater.update(at(600.0));
        return reference.offsetOf(1);
    }());
}

void TestFramePrefetch::shownTracksHaveTheirWindowEndsReadAhead_data()
{
    QTest::addColumn<bool>("turningFrames");
    QTest::addColumn<double>("gapFrom");
    QTest::addColumn<double>("gapTo");
    QTest::addColumn<int>("placedEnds");
    QTest::newRow("components under the root") << false << 0.0 << 0.0 << 4;
    QTest::newRow("under frames that move") << true << 0.0 << 0.0 << 4;
    // At 1,012 s the window's start (112 s) falls in the gap, and the end (1,612 s) not.
    QTest::newRow("frames above without a place at an end") << true << 100.0 << 200.0 << 2;
}

void TestFramePrefetch::shownTracksHaveTheirWindowEndsReadAhead()
{
    // A shown track samples its component at its window's ends: read ahead, and placed ahead
    // through the frames above the component as they are at those instants, the samples are
    // those of the passes alone; a hidden track's ends are not read.
    QFETCH(bool, turningFrames);
    QFETCH(double, gapFrom);
    QFETCH(double, gapTo);
    QFETCH(int, placedEnds);
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem coords(6378.0, 0.0, false);
    Geometry::setCurrentProjection(&projection);
    Geometry::setCurrentCoordSystem(&coords);
    const int count = Carto::FramePrefetch::minimumComponents + 44;
    Fleet ahead(count, true, turningFrames);
    Fleet alone(count, false, turningFrames);
    std::vector<std::unique_ptr<Carto::Track>> tracks;
    std::vector<std::unique_ptr<CommonLineStyle>> styles;
    for (Fleet* fleet : {&ahead, &alone}) {
        if (fleet->turning) {
            fleet->turning->gapFrom = gapFrom;
            fleet->turning->gapTo = gapTo;
        }
        for (size_t i : {size_t(1), size_t(2), size_t(5)}) {
            styles.push_back(std::make_unique<CommonLineStyle>(fleet->builder.project()));
            tracks.push_back(std::make_unique<Carto::Track>(fleet->components[i].get(), styles.back().get()));
            Carto::Track* track = tracks.back().get();
            track->init(nullptr, &fleet->updater);
            track->setBounds(at(0.0), at(7200.0));
            track->setWindow(MyDuration(0, 900.0), MyDuration(0, 600.0));
            track->setVisible(i != 5);
        }
    }
    ScenePositions aheadPlaces;
    ScenePositions alonePlaces;
    aheadPlaces.components = &ahead.components;
    alonePlaces.components = &alone.components;
    aheadPlaces.init(nullptr, &ahead.updater);
    alonePlaces.init(nullptr, &alone.updater);
    const int ownFrames = [&] {
        ahead.updater.update(at(1000.0));
        return ahead.updater.readAheadCount();
    }();
    alone.updater.update(at(1000.0));
    for (double t : {1006.0, 1012.0, 6900.0}) {
        ahead.updater.update(at(t));
        alone.updater.update(at(t));
        for (size_t k = 0; k < 3; ++k) {
            const QList<Carto::Track::Piece>& a = tracks[k]->getSampledPieces();
            const QList<Carto::Track::Piece>& b = tracks[k + 3]->getSampledPieces();
            QCOMPARE(a.size(), b.size());
            for (int p = 0; p < a.size(); ++p) {
                QCOMPARE(a[p].points.size(), b[p].points.size());
                for (int q = 0; q < a[p].points.size(); ++q) {
                    // To the bit, gaps (not finite) included.
                    const QPointF& pa = a[p].points[q];
                    const QPointF& pb = b[p].points[q];
                    QVERIFY2(sameBits(pa, pb),
                             qPrintable(QStringLiteral("t %1, track %2, point %3: (%4, %5) against (%6, %7)")
                                            .arg(t)
                                            .arg(k)
                                            .arg(q)
                                            .arg(pa.x())
                                            .arg(pa.y())
                                            .arg(pb.x())
                                            .arg(pb.y())));
                }
            }
        }
        QCOMPARE(ahead.offsetOf(1), alone.offsetOf(1));
        // The components' own scene positions in the pass, placed ahead or worked out then.
        QCOMPARE(aheadPlaces.points.size(), alonePlaces.points.size());
        for (size_t i = 0; i < aheadPlaces.points.size(); ++i)
            QVERIFY2(sameBits(aheadPlaces.points[i], alonePlaces.points[i]), qPrintable(QString::number(i)));
        QVERIFY(sameBits(aheadPlaces.secondLater, alonePlaces.secondLater));
        QVERIFY(!sameBits(aheadPlaces.secondLater, aheadPlaces.points.front()));
        // Every component read ahead is placed at the time, and the shown tracks' ends.
        if (t == 1012.0)
            QCOMPARE(ahead.updater.readAheadPlaceCount(), ahead.readable() + placedEnds);
    }
    QVERIFY(!tracks[0]->getSampledPieces().isEmpty());
    QCOMPARE(alone.updater.readAheadPlaceCount(), 0);
    // Two more frames for each shown track (its window's ends); the hidden one's none.
    int readable = 0;
    for (Source source : ahead.sources)
        readable += source == Orbit || source == OrbitAndAttitude || source == Constant ? 1 : 0;
    QCOMPARE(ownFrames, readable + 2 * 2);
    tracks.clear();
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void TestFramePrefetch::filesChangedAtEveryTick_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("replaced, where the old file lay") << int(Replaced);
    QTest::newRow("replaced, loaded by the pass") << int(ReplacedUnloaded);
    QTest::newRow("loaded again") << int(LoadedAgain);
    QTest::newRow("named another orbit") << int(Renamed);
    QTest::newRow("unloaded") << int(Dropped);
    QTest::newRow("attitude replaced") << int(AttitudeReplaced);
    QTest::newRow("every change in turn") << int(EveryChange);
}

// Files reloaded, replaced, renamed and dropped between the ticks, while the read-ahead runs at
// every one: each component's frame is that of the passes alone, to the bit, at every tick (the
// sanitizer build runs this too), and once the files rest every component whose data can be
// read ahead is read ahead again.
void TestFramePrefetch::filesChangedAtEveryTick()
{
    QFETCH(int, change);
    const int count = Carto::FramePrefetch::minimumComponents + 44;
    Fleet ahead(count, true);
    Fleet alone(count, false);
    int tick = 0;
    for (double t = 600.0; t < 7000.0; t += 211.0, ++tick) {
        // Once in a while beyond the orbits' ends, where nothing has a place.
        const double at_ = tick % 9 == 8 ? 7300.0 : t;
        for (Fleet* fleet : {&ahead, &alone})
            changeFiles(*fleet, Change(change), tick);
        ahead.updater.update(at(at_));
        alone.updater.update(at(at_));
        for (size_t i = 0; i < ahead.components.size(); ++i) {
            const QString which = QStringLiteral("component %1 at %2 s").arg(i).arg(at_);
            QVERIFY2(ahead.offsetOf(i) == alone.offsetOf(i), qPrintable(which));
            QVERIFY2(ahead.turnOf(i) == alone.turnOf(i), qPrintable(which));
            QVERIFY2(ahead.components[i]->hasPlace() == alone.components[i]->hasPlace(), qPrintable(which));
        }
    }
    // The files rest: a tick to group them as they are, then every readable one is read ahead.
    ahead.updater.update(at(1000.0));
    ahead.updater.update(at(1006.0));
    QCOMPARE(ahead.updater.readAheadCount(), ahead.readable());
    QVERIFY(ahead.readable() > count / 2);
}

using Readers = QVector<int>;

void TestFramePrefetch::readersOfOneFileShareAJob_data()
{
    // Readers with an orbit file each (and every third an attitude file), but where a row shares
    // one: "orbit" readers share the orbit file of the first of them, "attitude" ones its
    // attitude file. Each list must have one job.
    QTest::addColumn<Readers>("orbit");
    QTest::addColumn<Readers>("attitude");
    QTest::addColumn<QVector<Readers>>("together");
    QTest::newRow("an orbit file of two") << Readers{10, 11} << Readers{} << QVector<Readers>{{10, 11}};
    QTest::newRow("an attitude file of two") << Readers{} << Readers{21, 24} << QVector<Readers>{{21, 24}};
    QTest::newRow("through one another: an orbit, then an attitude")
        << Readers{30, 33} << Readers{33, 36} << QVector<Readers>{{30, 33, 36}};
    QTest::newRow("one orbit file for a hundred readers") << [] {
        Readers all;
        for (int k = 100; k < 200; ++k)
            all << k;
        return all;
    }() << Readers{} << QVector<Readers>{{100, 150, 199}};
}

// The components that read one file, its orbit or its attitude, are read by one worker: its
// look-up hints are not shared between threads. (Two components of a project never hold one file,
// each value owning its own: the grouping is seen here, on the files' places alone.)
void TestFramePrefetch::readersOfOneFileShareAJob()
{
    QFETCH(Readers, orbit);
    QFETCH(Readers, attitude);
    QFETCH(QVector<Readers>, together);
    const int count = Carto::FramePrefetch::minimumComponents + 44;
    // Places standing for the files: reader k's orbit at 2k, its attitude at 2k + 1.
    std::vector<char> places(size_t(2 * count));
    std::vector<std::array<const void*, 2>> files;
    for (int k = 0; k < count; ++k)
        files.push_back({&places[size_t(2 * k)], k % 3 == 0 ? &places[size_t(2 * k + 1)] : nullptr});
    for (int k : orbit)
        files[size_t(k)][0] = files[size_t(orbit.first())][0];
    for (int k : attitude)
        files[size_t(k)][1] = &places[size_t(2 * attitude.first() + 1)];
    const size_t jobCount = 16;
    const std::vector<size_t> jobs = Carto::FramePrefetch::jobsOf(files, jobCount);
    QCOMPARE(jobs.size(), files.size());
    for (const Readers& group : together)
        for (int k : group)
            QVERIFY2(jobs[size_t(k)] == jobs[size_t(group.first())],
                     qPrintable(QStringLiteral("reader %1 apart from %2").arg(k).arg(group.first())));
    // The others are dealt out over every job.
    std::set<size_t> used(jobs.begin(), jobs.end());
    QCOMPARE(used.size(), jobCount);
    QVERIFY(*used.rbegin() < jobCount);
}

QTEST_GUILESS_MAIN(TestFramePrefetch)
#include "tst_FramePrefetch.moc"
