// Where the project's entities are drawn when their data give no usable place: a body of radius
// 0 (a point body), orbit files whose positions are beyond single precision or all at the
// body's centre. Every item of the scene keeps a finite place whatever the data; an entity
// without a place is not drawn and says so once. The project and its data files are read from
// disk with the program's factory, every part is switched on, and the view paints the scene at
// each step (under the sanitizers a non-finite point converted to pixels ends the test).

#include "App/WorldView.h"
#include "Carto/Entities/Body.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/Track.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Events/Event.h"
#include "Carto/Events/GlobalEventManager.h"
#include "Carto/Factory.h"
#include "Carto/Project.h"
#include "Carto/Updater.h"
#include "Geometry/Projection.h"
#include "Graphics/CurveItem.h"
#include "Graphics/IconItem.h"
#include "Graphics/WorldScene.h"

#include "DayProjectFile.h"
#include "MessageLog.h"
#include "ProjectSceneEnd.h"

#include <CommonComponent.h>
#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonPosition.h>
#include <CommonSatellite.h>
#include <MyDuration.h>
#include <MyException.h>
#include <ProjectEntityHelper.h>

#include <QFile>
#include <QGraphicsView>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <numeric>

using namespace Orbiscan;
using Carto::Project;

namespace {

const char* const dayStart = "2024-01-01T00:00:00";

// An orbit of 7000 km at six hours a turn, and the faulty files made from it.
enum Orbit { Circular, BeyondSinglePrecision, NearTheFloatLimit, AtTheCentre, FiveHoursBeyond };

// The position of the orbit file's line at hour h (0 to 24), in km.
QString positionAt(Orbit orbit, int hour)
{
    if (orbit == BeyondSinglePrecision || (orbit == FiveHoursBeyond && hour >= 9 && hour <= 13))
        return QStringLiteral("1e308 1e308 1e308");
    if (orbit == NearTheFloatLimit)
        return QStringLiteral("3e38 3e38 3e38");
    if (orbit == AtTheCentre)
        return QStringLiteral("0 0 0");
    const double a = hour * 2.0 * M_PI / 6.0;
    return QStringLiteral("%1 %2 %3")
        .arg(7000.0 * std::cos(a), 0, 'f', 3)
        .arg(7000.0 * std::sin(a), 0, 'f', 3)
        .arg(1000.0 * std::sin(a), 0, 'f', 3);
}

QString orbitFile(Orbit orbit)
{
    QString text = QStringLiteral("CCSDS_OEM_VERS = 2.0\nCREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = TESTS\n\n"
                                  "META_START\nOBJECT_NAME = SAT\nOBJECT_ID = SAT\nCENTER_NAME = EARTH\n"
                                  "REF_FRAME = EME2000\nTIME_SYSTEM = UTC\nSTART_TIME = 2024-01-01T00:00:00\n"
                                  "STOP_TIME = 2024-01-02T00:00:00\nINTERPOLATION = LINEAR\nMETA_STOP\n\n");
    for (int hour = 0; hour <= 24; ++hour) {
        const QString date = hour < 24 ? QStringLiteral("2024-01-01T%1:00:00").arg(hour, 2, 10, QLatin1Char('0'))
                                       : QStringLiteral("2024-01-02T00:00:00");
        text += date + QLatin1Char(' ') + positionAt(orbit, hour) + QLatin1Char('\n');
    }
    return text;
}

/*
 * A day around the Earth (fixed in space) with one satellite on the orbit file, its sensor,
 * eclipse and visibility circles, a station whose antenna links to it, events along its
 * track, and a second satellite of constant position that the sky view looks from.
 */
QString projectText(const QString& earth, int referenceKind, const QString& reference)
{
    return dayProjectOpening(referenceKind, reference, QStringLiteral("Equirectangular"), earth) +
           QStringLiteral(R"(    <satellite name="Sat">
      <eclipseCircle fillColor="#202020" fillOpacity="60"/>
      <visibilityCircle fillColor="#00ff00" fillOpacity="15"/>
      <component name="Bus">
        <geometry><position file="orbit.oem"/></geometry>
        <sensor name="Camera" aperture="1" halfAngle1="0.3" halfAngle2="0.15" traceDuration="3600">
          <geometry><orientation><direction value="0 0 1"/></orientation></geometry>
          <traceColor from="2024-01-01T00:00:00" color="#ff8000"/>
        </sensor>
      </component>
    </satellite>
    <satellite name="Watcher">
      <component name="Bus" positionInKm="true"><geometry><position value="0 0 42000"/></geometry></component>
    </satellite>
    <groundStation name="Kourou" latitude="5.2" longitude="-52.8" altitude="12">
      <mainSensor name="Antenna" aperture="2" azimuthMin="0" azimuthMax="6.283185307179586"
                  elevationMin="0.0872664626" elevationMax="1.5707963" fixedAltitude="700">
        <linkedSatellite ref="Earth|Sat"/>
      </mainSensor>
    </groundStation>
  </body>
  <events>
    <eventType name="AOS"/>
    <eventFile file="events.txt" satellite="Earth|Sat"/>
  </events>
</project>
)");
}

// Every place and extent of the scene's items that is not finite, visible or not.
QStringList nonFinitePlaces(const QGraphicsScene& scene)
{
    auto finite = [](const QRectF& r) {
        return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
    };
    QStringList found;
    for (const QGraphicsItem* item : scene.items()) {
        const QPointF p = item->scenePos();
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !finite(item->sceneBoundingRect()))
            found << QStringLiteral("item of type %1 named '%2' at (%3, %4)")
                         .arg(item->type())
                         .arg(item->data(0).toString())
                         .arg(p.x())
                         .arg(p.y());
    }
    return found;
}

/*
 * The project read from its files, the projection for the view, the world scene on it in a
 * view that paints, the updater, init run and every part of the satellite switched on.
 */
struct PlacesScene
{
    QTemporaryDir dir;
    Carto::Factory factory;
    std::unique_ptr<Project> project;
    std::unique_ptr<Carto::Updater> updater;
    std::unique_ptr<Graphics::WorldScene> scene;
    App::WorldView view;
    Geometry::Projection* inForce = nullptr;

    PlacesScene(const QString& earth, Orbit orbit, Carto::UpdatableMode mode, int referenceKind,
                const QString& reference)
    {
        writeTextFile(dir.filePath(QStringLiteral("project.xml")), projectText(earth, referenceKind, reference));
        writeTextFile(dir.filePath(QStringLiteral("orbit.oem")), orbitFile(orbit));
        writeTextFile(dir.filePath(QStringLiteral("events.txt")),
                      QStringLiteral("WUX_EVENT_VERS = 1.0\n\nMETA_START\nOBJECT_NAME = Earth|Sat\nTIME_SYSTEM = UTC\n"
                                     "META_STOP\n\n2024-01-01T01:00:00.000 AOS \"Pass 1\" \"First pass\"\n"
                                     "2024-01-01T01:00:30.000 AOS \"Pass 2\" \"Second pass\"\n"
                                     "2024-01-01T11:00:00.000 AOS \"Pass 3\" \"Third pass\"\n"));
        project.reset(readDayProject(dir.filePath(QStringLiteral("project.xml")), &factory));
        updater.reset(new Carto::Updater(mode));
        scene.reset(new Graphics::WorldScene(project->createProjection(mode)));
        inForce = project->getProjection();
        view.setScene(scene.get());
        view.setFixedSize(400, 200);
        view.setScale(180.0, false);
        project->init(scene.get(), updater->getMode(), updater.get());
        const QString sat = QStringLiteral("Earth|Sat");
        project->slotEnableSubEntityPoint(sat, true);
        project->slotEnableTrack(sat, true);
        project->slotSetTrackWindow(sat, MyDuration(12.0, MyDuration::HOUR), MyDuration(12.0, MyDuration::HOUR));
        project->slotEnableSatelliteFrameAxes(sat, true);
        project->slotEnableInertialFrameAxes(sat, true);
        project->slotEnableQSWFrameAxes(sat, true);
        project->slotEnableVisibilityCircle(sat, true);
        project->slotEnableEclipseCircle(sat, true);
        project->slotEnableSensorTrace(QStringLiteral("Earth|Sat|Bus|Camera"), true);
        project->slotEnableAimContour(QStringLiteral("Earth|Sat|Bus|Camera"), true);
        project->slotEnableStationLinksForSatellite(sat, true);
        project->slotEnableAllStation(QStringLiteral("Earth"), true);
        project->slotEnableStation(QStringLiteral("Earth|Kourou"), true);
        if (auto* events = dynamic_cast<Carto::GlobalEventManager*>(project->getGlobalEventManager()))
            events->slotSetAllEventTextVisible(true);
    }
    ~PlacesScene() { endProjectScene(project, updater, scene, inForce); }

    //! Brings the scene to \a hours after the project's start, as the controller's tick does, and paints it.
    void showAt(double hours)
    {
        const MyTime t = MyTime::fromCcsdsString(QLatin1String(dayStart)) + MyDuration(0, hours * 3600.0);
        updater->updateOnProjectionChanged(t);
        updater->update(t);
        view.grab();
    }
    Carto::Satellite* satellite() const
    {
        const ProjectEntityHelper helper(project.get());
        return dynamic_cast<Carto::Satellite*>(helper.getNamedObjectByFullName(QStringLiteral("Earth|Sat"), ~0));
    }
    //! The satellite's track as drawn: the point count of each non-empty curve.
    QList<int> trackCurves() const
    {
        QList<int> counts;
        Carto::TrackHelper* helper = project->getTrackHelper(satellite());
        if (!helper)
            return counts;
        for (const QGraphicsItem* child : helper->getTrack()->getCurveGroup()->childItems())
            if (const auto* curve = dynamic_cast<const Graphics::CurveItem*>(child))
                if (curve->isVisible() && curve->path().elementCount() > 0)
                    counts << curve->path().elementCount();
        return counts;
    }
    //! The satellite's track as drawn: the points of each non-empty curve.
    QList<QPolygonF> trackPolylines() const
    {
        QList<QPolygonF> polylines;
        Carto::TrackHelper* helper = project->getTrackHelper(satellite());
        if (!helper)
            return polylines;
        for (const QGraphicsItem* child : helper->getTrack()->getCurveGroup()->childItems())
            if (const auto* curve = dynamic_cast<const Graphics::CurveItem*>(child))
                if (curve->isVisible() && curve->path().elementCount() > 0)
                    polylines << curve->path().toSubpathPolygons().value(0);
        return polylines;
    }
    //! The names of the events shown on the map, in date order.
    QStringList shownEvents() const
    {
        QMap<QString, QString> byDate;
        for (const QGraphicsItem* item : scene->items())
            if (const auto* event = dynamic_cast<const Carto::Event*>(item))
                if (event->isVisible())
                    byDate.insert(event->getDate().toString(), event->getName());
        return byDate.values();
    }
};

// The warnings that say an entity has no place.
QStringList noPlaceWarnings(const MessageLog& log)
{
    QStringList found;
    for (const QString& text : log.warnings())
        if (text.contains(QLatin1String("has no place on the map")))
            found << text;
    return found;
}

const QString sphere = QStringLiteral("radius=\"6378.137\"");
const QString ellipsoid = QStringLiteral("radius=\"6378.137\" ellipsoid=\"true\"");

} // namespace

class TestProjectPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyItemHasAFinitePlace_data();
    void everyItemHasAFinitePlace();
    void pointBodyShowsDirections_data();
    void pointBodyShowsDirections();
    void satelliteWithoutPlaceIsNotDrawn_data();
    void satelliteWithoutPlaceIsNotDrawn();
    void placeLostForSomeHours();
    void trackTakenUpFromAStartWithoutPlace();
    void orbitFilesAtTheStart_data();
    void orbitFilesAtTheStart();
};

void TestProjectPlaces::everyItemHasAFinitePlace_data()
{
    QTest::addColumn<QString>("earth");
    QTest::addColumn<int>("orbit");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("referenceKind");
    QTest::addColumn<QString>("reference");

    struct Case
    {
        const char* tag;
        QString earth;
        Orbit orbit;
    };
    const QVector<Case> cases{
        {"ellipsoidal Earth of radius 0", QStringLiteral("radius=\"0\" ellipsoid=\"true\""), Circular},
        {"spherical Earth of radius 0", QStringLiteral("radius=\"0\""), Circular},
        {"positions all 1e308", ellipsoid, BeyondSinglePrecision},
        {"positions all 3e38, finite floats whose sums overflow", ellipsoid, NearTheFloatLimit},
        {"positions all at the centre of an ellipsoid", ellipsoid, AtTheCentre},
        {"positions all at the centre of a sphere", sphere, AtTheCentre},
        {"positions 1e308 for five hours", ellipsoid, FiveHoursBeyond},
        {"a sound orbit", ellipsoid, Circular},
    };
    for (const Case& c : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1, surface").arg(QLatin1String(c.tag))))
            << c.earth << int(c.orbit) << int(Carto::SurfaceMode) << 2 << QStringLiteral("Earth");
        QTest::newRow(qPrintable(QStringLiteral("%1, sky").arg(QLatin1String(c.tag))))
            << c.earth << int(c.orbit) << int(Carto::SkyMode) << 3 << QStringLiteral("Earth|Watcher");
    }
}

void TestProjectPlaces::everyItemHasAFinitePlace()
{
    QFETCH(QString, earth);
    QFETCH(int, orbit);
    QFETCH(int, mode);
    QFETCH(int, referenceKind);
    QFETCH(QString, reference);

    PlacesScene places(earth, Orbit(orbit), Carto::UpdatableMode(mode), referenceKind, reference);
    for (double hours : {0.0, 1.0, 6.5, 11.0, 23.0}) {
        places.showAt(hours);
        const QStringList wrong = nonFinitePlaces(*places.scene);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("at %1 h: %2").arg(hours).arg(wrong.join(", "))));
    }
}

void TestProjectPlaces::pointBodyShowsDirections_data()
{
    QTest::addColumn<QString>("earth");
    QTest::addColumn<int>("orbit");
    QTest::addColumn<QPointF>("place");

    // At the start the orbit is at (7000, 0, 0): latitude 0, longitude 0 on every Earth, the
    // middle of the right half of the 2 x 1 map; the centre of the Earth is there by convention.
    QTest::newRow("sphere") << sphere << int(Circular) << QPointF(1.0, 0.5);
    QTest::newRow("ellipsoid") << ellipsoid << int(Circular) << QPointF(1.0, 0.5);
    QTest::newRow("point body") << QStringLiteral("radius=\"0\"") << int(Circular) << QPointF(1.0, 0.5);
    QTest::newRow("point body with the ellipsoid flag")
        << QStringLiteral("radius=\"0\" ellipsoid=\"true\"") << int(Circular) << QPointF(1.0, 0.5);
    QTest::newRow("the centre of a sphere") << sphere << int(AtTheCentre) << QPointF(1.0, 0.5);
    QTest::newRow("the centre of an ellipsoid") << ellipsoid << int(AtTheCentre) << QPointF(1.0, 0.5);
}

void TestProjectPlaces::pointBodyShowsDirections()
{
    QFETCH(QString, earth);
    QFETCH(int, orbit);
    QFETCH(QPointF, place);

    MessageLog log;
    PlacesScene places(earth, Orbit(orbit), Carto::SurfaceMode, 2, QStringLiteral("Earth"));
    places.showAt(0.0);
    const Graphics::IconItem* icon = places.satellite()->getIcon();
    QVERIFY(icon->isVisible());
    QVERIFY2(std::abs(icon->pos().x() - place.x()) < 1e-6 && std::abs(icon->pos().y() - place.y()) < 1e-6,
             qPrintable(QStringLiteral("(%1, %2)").arg(icon->pos().x()).arg(icon->pos().y())));
    QCOMPARE(noPlaceWarnings(log), QStringList());
}

void TestProjectPlaces::satelliteWithoutPlaceIsNotDrawn_data()
{
    QTest::addColumn<int>("orbit");
    QTest::newRow("1e308, past single precision") << int(BeyondSinglePrecision);
    QTest::newRow("3e38, a float whose square is none") << int(NearTheFloatLimit);
}

void TestProjectPlaces::satelliteWithoutPlaceIsNotDrawn()
{
    QFETCH(int, orbit);
    MessageLog log;
    PlacesScene places(ellipsoid, Orbit(orbit), Carto::SurfaceMode, 2, QStringLiteral("Earth"));
    for (double hours : {0.0, 1.0, 6.5}) {
        places.showAt(hours);
        QVERIFY(!places.satellite()->getIcon()->isVisible());
        QCOMPARE(places.trackCurves(), QList<int>());
        QCOMPARE(places.shownEvents(), QStringList());
    }
    QCOMPARE(noPlaceWarnings(log),
             QStringList{QStringLiteral(
                 "Warning: Earth|Sat|Bus has no place on the map at 2024-01-01T01:00:00.000Z: its "
                 "position or orientation is not a finite number within range. It is not drawn while so.")});
}

void TestProjectPlaces::placeLostForSomeHours()
{
    MessageLog log;
    PlacesScene places(ellipsoid, FiveHoursBeyond, Carto::SurfaceMode, 2, QStringLiteral("Earth"));
    places.showAt(6.5);
    QVERIFY(places.satellite()->getIcon()->isVisible());
    // Twelve hours either side of 06:30 at the 100 s step: the samples from 08:00 (after the last
    // usable line) to 14:00 have no place; the track stops before them and starts again after.
    auto pointCount = [](const QList<int>& curves) { return std::accumulate(curves.begin(), curves.end(), 0); };
    PlacesScene whole(ellipsoid, Circular, Carto::SurfaceMode, 2, QStringLiteral("Earth"));
    whole.showAt(6.5);
    const int gap = pointCount(whole.trackCurves()) - pointCount(places.trackCurves());
    QVERIFY2(gap > 6 * 36 - 10 && gap < 6 * 36 + 10, qPrintable(QString::number(gap)));
    QCOMPARE(places.shownEvents(), (QStringList{QStringLiteral("Pass 1"), QStringLiteral("Pass 2")}));

    places.showAt(11.0);
    QVERIFY(!places.satellite()->getIcon()->isVisible());
    places.showAt(15.0);
    QVERIFY(places.satellite()->getIcon()->isVisible());
    QCOMPARE(noPlaceWarnings(log).size(), 1);
}

void TestProjectPlaces::trackTakenUpFromAStartWithoutPlace()
{
    // At 20:30 and at 21:00 the window starts 12 hours before, in the hours without a place: the
    // second pass takes up the first one's samples from a new start that has none. It must draw
    // what a pass made afresh at 21:00 draws.
    MessageLog log;
    PlacesScene twice(ellipsoid, FiveHoursBeyond, Carto::SurfaceMode, 2, QStringLiteral("Earth"));
    twice.showAt(20.5);
    twice.showAt(21.0);
    PlacesScene once(ellipsoid, FiveHoursBeyond, Carto::SurfaceMode, 2, QStringLiteral("Earth"));
    once.showAt(21.0);
    const QList<QPolygonF> taken = twice.trackPolylines();
    QVERIFY(!taken.isEmpty());
    QCOMPARE(taken, once.trackPolylines());
    for (const QPolygonF& polyline : taken)
        for (const QPointF& p : polyline)
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
}

void TestProjectPlaces::orbitFilesAtTheStart_data()
{
    QTest::addColumn<QString>("fault"); // the line put in place of the orbit's third, empty for none

    QTest::newRow("a sound orbit") << "";
    QTest::newRow("a value that is no number") << "2024-01-01T02:00:00 1 2 x";
    QTest::newRow("a line out of time order") << "2023-12-31T00:00:00 1 2 3";
}

void TestProjectPlaces::orbitFilesAtTheStart()
{
    // The satellites' orbit files are read before their entities load them; a file that cannot
    // be read stops the start with the message its own load gives, as it did.
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QStringList orbit = orbitFile(Circular).split(QLatin1Char('\n'));
    int third = 0;
    while (third < orbit.size() && !orbit.at(third).startsWith(QLatin1String("2024-01-01T02:00:00 ")))
        ++third;
    QVERIFY(third < orbit.size());
    if (!fault.isEmpty())
        orbit[third] = fault;
    writeTextFile(dir.filePath(QStringLiteral("project.xml")),
                  projectText(QStringLiteral("radius=\"6378.137\""), 2, QStringLiteral("Earth")));
    writeTextFile(dir.filePath(QStringLiteral("orbit.oem")), orbit.join(QLatin1Char('\n')));
    writeTextFile(dir.filePath(QStringLiteral("events.txt")), QStringLiteral("WUX_EVENT_VERS = 1.0\n"));
    QString expected;
    CommonFileCcsds alone(nullptr);
    alone.setFileInfo(QFileInfo(dir.filePath(QStringLiteral("orbit.oem"))));
    try {
        alone.loadData();
    } catch (const MyException& e) {
        expected = e.getText();
    }
    QCOMPARE(expected.isEmpty(), fault.isEmpty());

    // The scene as the controller builds it, ended as the controller ends it, whatever fails.
    struct Start
    {
        Carto::Factory factory;
        std::unique_ptr<Project> project;
        std::unique_ptr<Carto::Updater> updater{new Carto::Updater(Carto::SurfaceMode)};
        std::unique_ptr<Graphics::WorldScene> scene;
        App::WorldView view;
        Geometry::Projection* inForce = nullptr;
        ~Start() { endProjectScene(project, updater, scene, inForce); }
    } start;
    start.project.reset(readDayProject(dir.filePath(QStringLiteral("project.xml")), &start.factory));
    QVERIFY(start.project);
    start.scene.reset(new Graphics::WorldScene(start.project->createProjection(Carto::SurfaceMode)));
    start.inForce = start.project->getProjection();
    start.view.setScene(start.scene.get());
    QString thrown;
    try {
        start.project->init(start.scene.get(), start.updater->getMode(), start.updater.get());
    } catch (const MyException& e) {
        thrown = e.getText();
    }
    QCOMPARE(thrown, expected);
    if (fault.isEmpty()) {
        const ProjectEntityHelper helper(start.project.get());
        CommonSatellite* satellite = helper.getSatelliteByFullName(QStringLiteral("Earth|Sat"));
        QVERIFY(satellite);
        CommonFileCcsds* file = satellite->getMainComponent()->getGeometry()->getPosition()->getFile();
        QVERIFY(file->isLoaded());
        QCOMPARE(file->getNbLines(), 25u);
    }
}

QTEST_MAIN(TestProjectPlaces)
#include "tst_ProjectPlaces.moc"
