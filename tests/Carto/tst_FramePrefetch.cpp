#include "Carto/Entities/Component.h"
#include "Carto/Entities/Track.h"
#include "Carto/FramePrefetch.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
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

#include <memory>
#include <vector>

using namespace Orbiscan;
using Carto::Component;

namespace {

enum Source { Orbit, OrbitAndAttitude, Constant, Stream, Unloaded };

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
    std::vector<std::unique_ptr<Component>> components;
    std::vector<Source> sources;

    Fleet(int count, bool readAhead)
    {
        root.setAsRoot();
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
            component->setParentTransform(&root);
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
};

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
    void shownTracksHaveTheirWindowEndsReadAhead();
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
    for (double t : times) {
        ahead.updater.update(at(t));
        alone.updater.update(at(t));
        for (size_t i = 0; i < ahead.components.size(); ++i) {
            QCOMPARE(ahead.offsetOf(i), alone.offsetOf(i));
            QCOMPARE(ahead.turnOf(i), alone.turnOf(i));
        }
    }
    // The orbits moved, and the attitude files turned their components.
    QVERIFY(ahead.offsetOf(1) != QVector3D());
    QVERIFY(!qFuzzyCompare(ahead.turnOf(0), QQuaternion()));
    // What could be read ahead was: every orbit and attitude, not the constant, stream or
    // unloaded ones; none when reading ahead is off.
    int readable = 0;
    for (Source source : ahead.sources)
        readable += source == Orbit || source == OrbitAndAttitude || source == Constant ? 1 : 0;
    QCOMPARE(ahead.updater.readAheadCount(), readable);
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

void TestFramePrefetch::shownTracksHaveTheirWindowEndsReadAhead()
{
    // A shown track samples its component at its window's ends: read ahead, the samples are
    // those of the passes alone; a hidden track's ends are not read.
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem coords(6378.0, 0.0, false);
    Geometry::setCurrentProjection(&projection);
    Geometry::setCurrentCoordSystem(&coords);
    const int count = Carto::FramePrefetch::minimumComponents + 44;
    Fleet ahead(count, true);
    Fleet alone(count, false);
    std::vector<std::unique_ptr<Carto::Track>> tracks;
    std::vector<std::unique_ptr<CommonLineStyle>> styles;
    for (Fleet* fleet : {&ahead, &alone}) {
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
            for (int p = 0; p < a.size(); ++p)
                QCOMPARE(a[p].points, b[p].points);
        }
        QCOMPARE(ahead.offsetOf(1), alone.offsetOf(1));
    }
    QVERIFY(!tracks[0]->getSampledPieces().isEmpty());
    // Two more frames for each shown track (its window's ends); the hidden one's none.
    int readable = 0;
    for (Source source : ahead.sources)
        readable += source == Orbit || source == OrbitAndAttitude || source == Constant ? 1 : 0;
    QCOMPARE(ownFrames, readable + 2 * 2);
    tracks.clear();
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

QTEST_GUILESS_MAIN(TestFramePrefetch)
#include "tst_FramePrefetch.moc"
