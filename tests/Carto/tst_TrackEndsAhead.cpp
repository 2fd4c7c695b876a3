// The window's ends of many tracks moved on the worker pool before the graphics pass, against the
// same tracks moved by their passes: at every tick the same samples, to the bit, and the same
// picture, pixel for pixel.
//
// A fleet of components registered for reading ahead (more than the read-ahead's minimum), each
// with a track, most of them hidden; a few fly orbits of their own, written here, and show their
// tracks on an equirectangular map (a 600 by 300 view of a 2 by 1 scene).

#include "Carto/Entities/Component.h"
#include "Carto/Entities/Track.h"
#include "Carto/FramePrefetch.h"
#include "Carto/TrackEndsAhead.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/CurveRasterItem.h"
#include "Graphics/WorldScene.h"
#include "MapView.h"
#include "OrbitData.h"
#include "RenderCheck.h"

#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonLineStyle.h>
#include <CommonPosition.h>
#include <ProjectBuilder.h>

#include <QDateTime>
#include <QGraphicsView>
#include <QQuaternion>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Orbiscan;
using Carto::Component;
using Carto::Track;

namespace {

MyTime at(double seconds)
{
    return OrbitData::epoch() + MyDuration(0, seconds);
}

/*!
 * Writes into \a dir a circular orbit of 7,000 km, its plane inclined by \a inclination and
 * turned by \a node (degrees), a line a minute for two hours; answers its path.
 */
QString writeOrbit(const QTemporaryDir& dir, int index, double inclination, double node)
{
    const QString path = dir.filePath(QStringLiteral("orbit%1.oem").arg(index));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    QTextStream out(&file);
    const QDateTime epoch(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    auto stamp = [&](int seconds) {
        return epoch.addSecs(seconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    };
    out << "CCSDS_OEM_VERS = 2.0\nCREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = ORBISCAN TESTS\n\n"
           "META_START\nOBJECT_NAME = TEST\nOBJECT_ID = 2024-000A\nCENTER_NAME = EARTH\nREF_FRAME = EME2000\n"
           "TIME_SYSTEM = UTC\nSTART_TIME = "
        << stamp(0) << "\nSTOP_TIME = " << stamp(7200)
        << "\nINTERPOLATION = LAGRANGE\nINTERPOLATION_DEGREE = 5\nMETA_STOP\n\n";
    const double i = inclination * M_PI / 180.0;
    const double o = node * M_PI / 180.0;
    for (int seconds = 0; seconds <= 7200; seconds += 60) {
        const double u = 2.0 * M_PI * seconds / 5830.0;
        const double x = 7000.0 * std::cos(u);
        const double y = 7000.0 * std::sin(u) * std::cos(i);
        const double z = 7000.0 * std::sin(u) * std::sin(i);
        out << stamp(seconds) << ' ' << QString::number(x * std::cos(o) - y * std::sin(o), 'f', 6) << ' '
            << QString::number(x * std::sin(o) + y * std::cos(o), 'f', 6) << ' ' << QString::number(z, 'f', 6) << '\n';
    }
    return path;
}

// The fleet and its map: the components whose orbits are given show their tracks.
struct TrackedFleet
{
    ProjectBuilder builder;
    Geometry::RootTransform root;
    Carto::Updater updater{Carto::SurfaceMode};
    Graphics::WorldScene scene;
    QGraphicsView view;
    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::unique_ptr<CommonLineStyle>> styles;
    std::vector<std::unique_ptr<Track>> tracks;

    TrackedFleet(Geometry::Projection* projection, const QStringList& orbits, bool ahead)
        : scene(projection)
    {
        root.setAsRoot();
        updater.setEndsAhead(ahead);
        const int count = Carto::FramePrefetch::minimumComponents + 20;
        const QColor colours[] = {QColor(255, 80, 80), QColor(80, 255, 120, 128), QColor(120, 160, 255),
                                  QColor(250, 220, 60, 200)};
        for (int i = 0; i < count; ++i) {
            auto component = std::make_unique<Component>(builder.project());
            auto* geometry = new CommonGeometry(builder.project());
            component->setGeometry(geometry);
            CommonPosition* position = OrbitData::setCircularOrbit(geometry, builder.project());
            if (i < orbits.size())
                position->getFile()->setFileInfo(QFileInfo(orbits.at(i)));
            component->setParentTransform(&root);
            component->init(nullptr, &updater);
            styles.push_back(std::make_unique<CommonLineStyle>(nullptr));
            styles.back()->setColor(colours[i % 4]);
            tracks.push_back(std::make_unique<Track>(component.get(), styles.back().get()));
            Track& track = *tracks.back();
            track.init(&scene, &updater);
            track.setBounds(at(0.0), at(7200.0));
            track.setWindow(MyDuration(0, 900.0), MyDuration(0, 600.0));
            track.setVisible(i < orbits.size());
            components.push_back(std::move(component));
        }
        view.setScene(&scene);
        TestSupport::setUpMapView(&view, QSize(600, 300), 300, QPointF(1.0, 0.5));
    }
    ~TrackedFleet()
    {
        for (std::unique_ptr<Track>& track : tracks)
            track->stop(&updater);
    }
    TrackedFleet(const TrackedFleet&) = delete;
    TrackedFleet& operator=(const TrackedFleet&) = delete;

    //! The tick, then the frame as the view would show it after drawing ahead.
    QImage frameAt(double seconds)
    {
        updater.update(at(seconds));
        scene.getTrackCurves()->drawAhead();
        return view.grab().toImage();
    }
};

bool samePieces(const QList<Track::Piece>& a, const QList<Track::Piece>& b)
{
    if (a.size() != b.size())
        return false;
    for (int p = 0; p < a.size(); ++p) {
        if (a[p].points.size() != b[p].points.size() || a[p].instants != b[p].instants)
            return false;
        // To the bit, gaps (not finite) included.
        if (std::memcmp(a[p].points.constData(), b[p].points.constData(), sizeof(QPointF) * size_t(a[p].points.size())))
            return false;
    }
    return true;
}

// What happens to both fleets before a tick.
enum Change { None, Colour, Centre, Hidden, Shown };
using Changes = QVector<int>;
using Seconds = QVector<double>;

} // namespace

class TestTrackEndsAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Track::setSamplingResolution(60); }
    void sameSamplesAndPictureAsThePasses_data();
    void sameSamplesAndPictureAsThePasses();
    void fewTracksAreLeftToTheirPasses();
};

void TestTrackEndsAhead::sameSamplesAndPictureAsThePasses_data()
{
    QTest::addColumn<Seconds>("ticks");
    QTest::addColumn<Changes>("changes");
    // Six seconds a tick (a ratio of 60 at 10 Hz): the windows' ends cross a grid instant every
    // ten ticks, the kept middles' spans change every fifty.
    Seconds sixSeconds;
    for (double t = 2400.0; t <= 2400.0 + 6.0 * 60; t += 6.0)
        sixSeconds << t;
    const Changes none(sixSeconds.size(), None);
    QTest::newRow("ticks of six seconds") << sixSeconds << none;
    Seconds back;
    for (double t = 2760.0; t >= 2400.0; t -= 6.0)
        back << t;
    QTest::newRow("time running back") << back << Changes(back.size(), None);
    Changes colour = none;
    colour[7] = colour[23] = Colour;
    QTest::newRow("a line colour set between two ticks") << sixSeconds << colour;
    Changes centre = none;
    centre[5] = centre[31] = Centre;
    QTest::newRow("the map's centre moved between two ticks") << sixSeconds << centre;
    Changes hidden = none;
    hidden[4] = Hidden;
    hidden[9] = Shown;
    QTest::newRow("a track hidden, then shown again") << sixSeconds << hidden;
}

void TestTrackEndsAhead::sameSamplesAndPictureAsThePasses()
{
    QFETCH(Seconds, ticks);
    QFETCH(Changes, changes);
    QTemporaryDir dir;
    QStringList orbits;
    for (int i = 0; i < 5; ++i)
        orbits << writeOrbit(dir, i, 20.0 + 12.0 * i, 35.0 * i);
    Geometry::EquirectangularProjection projection;
    projection.setCanMoveCentre(true);
    Geometry::SphericalCoordSystem coords(6378.0, 0.0, false);
    Geometry::setCurrentProjection(&projection);
    Geometry::setCurrentCoordSystem(&coords);
    TrackedFleet ahead(&projection, orbits, true);
    TrackedFleet passes(&projection, orbits, false);
    int movedAhead = 0;
    int left = 0;
    for (int k = 0; k < ticks.size(); ++k) {
        switch (changes.at(k)) {
        case Colour:
            for (TrackedFleet* fleet : {&ahead, &passes})
                fleet->styles[1]->setColor(QColor(40, 200, 255, 160 + k));
            break;
        case Centre:
            projection.setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 30.0f + float(k)));
            break;
        case Hidden:
        case Shown:
            for (TrackedFleet* fleet : {&ahead, &passes})
                fleet->tracks[2]->setVisible(changes.at(k) == Shown);
            break;
        default:
            break;
        }
        const QImage aheadFrame = ahead.frameAt(ticks.at(k));
        const QImage passesFrame = passes.frameAt(ticks.at(k));
        const QString when = QStringLiteral("at %1 s").arg(ticks.at(k));
        QCOMPARE(passes.updater.endsAheadCount(), 0);
        const int moved = ahead.updater.endsAheadCount();
        // Only the shown tracks move, and only where their pass would move their ends alone.
        QVERIFY2(moved <= orbits.size(), qPrintable(when));
        movedAhead += moved;
        left += k > 0 && moved < orbits.size() ? 1 : 0;
        for (int t = 0; t < orbits.size(); ++t)
            QVERIFY2(
                samePieces(ahead.tracks[size_t(t)]->getSampledPieces(), passes.tracks[size_t(t)]->getSampledPieces()),
                qPrintable(when + QStringLiteral(", track %1").arg(t)));
        const QString differences = RenderCheck::exactDifferences(aheadFrame, passesFrame);
        QVERIFY2(differences.isEmpty(), qPrintable(when + QStringLiteral(": ") + differences));
    }
    // Most ticks moved the shown tracks ahead, and some (a grid instant crossed, a change) were
    // left to the passes.
    QVERIFY(movedAhead > ticks.size() * 2);
    QVERIFY(left > 0);
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void TestTrackEndsAhead::fewTracksAreLeftToTheirPasses()
{
    // Fewer tracks than the minimum are moved by their passes alone.
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem coords(6378.0, 0.0, false);
    Geometry::setCurrentProjection(&projection);
    Geometry::setCurrentCoordSystem(&coords);
    {
        TrackedFleet fleet(&projection, {}, true);
        for (size_t i = Carto::TrackEndsAhead::minimumTracks - 1; i < fleet.tracks.size(); ++i)
            fleet.tracks[i]->stop(&fleet.updater);
        fleet.tracks.front()->setVisible(true);
        for (double t : {2400.0, 2406.0, 2412.0}) {
            fleet.frameAt(t);
            QCOMPARE(fleet.updater.endsAheadCount(), 0);
        }
        QVERIFY(!fleet.tracks.front()->getSampledPieces().isEmpty());
    }
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

QTEST_MAIN(TestTrackEndsAhead)
#include "tst_TrackEndsAhead.moc"
