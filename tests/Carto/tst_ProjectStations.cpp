// The project's scene building and display slots around ground stations: the links from the
// stations to the satellites their main sensors list, the project file's links, the event
// managers, and the station, sensor, point-of-interest, mask and link switches with the
// part-visibility state behind them. The project is read from a file through the library's
// reader with the program's factory, as the program reads it.

#include "Carto/Entities/Body.h"
#include "Carto/Entities/EclipseArea.h"
#include "Carto/Entities/GroundStation.h"
#include "Carto/Entities/Link.h"
#include "Carto/Entities/MaskLine.h"
#include "Carto/Entities/MaskPoint.h"
#include "Carto/Entities/MaskSurface.h"
#include "Carto/Entities/POI.h"
#include "Carto/Entities/Satellite.h"
#include "Carto/Entities/Terminator.h"
#include "Carto/Entities/TrackHelper.h"
#include "Carto/Events/EventManager.h"
#include "Carto/Factory.h"
#include "Carto/PartVisibilityHelper.h"
#include "Carto/Project.h"
#include "Carto/Sensors/SensorSatellite.h"
#include "Carto/Sensors/SensorStation.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/IconItem.h"
#include "Graphics/SurfaceItem.h"
#include "Graphics/TextItem.h"
#include "Graphics/WorldScene.h"

#include "DayProjectFile.h"
#include "MessageLog.h"
#include "ProjectSceneEnd.h"

#include <CommonBody.h>
#include <CommonGlobalEventManager.h>
#include <CommonLineStyle.h>
#include <CommonSky.h>
#include <MyException.h>
#include <ProjectEntityHelper.h>

#include <QFile>
#include <QGraphicsItemGroup>
#include <QGraphicsPolygonItem>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using Carto::Link;
using Carto::Project;

namespace {

// What the masks are asked to do, by mask short name: "items on", "labels off", "kind 2 on".
QStringList& maskLog()
{
    static QStringList log;
    return log;
}

template <typename Base>
class RecordingMask : public Base
{
public:
    explicit RecordingMask(CommonProject* project)
        : MessageHandler(QString())
        , Base(project)
    {
    }

protected:
    void showItems(bool shown) override
    {
        maskLog() << QStringLiteral("%1 items %2").arg(this->getShortName(), on(shown));
        Base::showItems(shown);
    }
    void showLabels(bool shown) override
    {
        maskLog() << QStringLiteral("%1 labels %2").arg(this->getShortName(), on(shown));
        Base::showLabels(shown);
    }
    void applyKind(int kind, bool enabled) override
    {
        maskLog() << QStringLiteral("%1 kind %2 %3").arg(this->getShortName()).arg(kind).arg(on(enabled));
        Base::applyKind(kind, enabled);
    }

private:
    static QString on(bool value) { return value ? QStringLiteral("on") : QStringLiteral("off"); }
};

class MaskRecordingFactory : public Carto::Factory
{
public:
    CommonMaskPoint* newMaskPoint(CommonProject* project) override
    {
        return new RecordingMask<Carto::MaskPoint>(project);
    }
    CommonMaskLine* newMaskLine(CommonProject* project) override { return new RecordingMask<Carto::MaskLine>(project); }
    CommonMaskSurface* newMaskSurface(CommonProject* project) override
    {
        return new RecordingMask<Carto::MaskSurface>(project);
    }
};

/*
 * A day above the Earth (fixed in space, not turning): SatA over Kourou, SatB high over the
 * north pole (in sight of SatA), Relay without component; Kourou's antenna lists SatA, SatB and
 * Relay and carries the masks, Svalbard's dish lists SatB, Lonely has no main sensor. The project file's links: SatA
 * to SatB and, on request, one from Relay (no place to start from).
 */
QString projectText(int referenceKind, const QString& reference, const QString& projection, bool relayLink)
{
    return dayProjectOpening(referenceKind, reference, projection) +
           QStringLiteral(R"(    <satellite name="SatA">
      <eclipseCircle fillColor="#202020" fillOpacity="60"/>
      <component name="Bus" positionInKm="true">
        <geometry><position value="4214.8 -5552.6 634.4"/></geometry>
        <sensor name="Camera" aperture="1" halfAngle1="0.3" halfAngle2="0.15">
          <geometry><orientation><direction value="0 0 1"/></orientation></geometry>
        </sensor>
      </component>
    </satellite>
    <satellite name="SatB">
      <component name="Bus" positionInKm="true"><geometry><position value="0 0 20000"/></geometry></component>
    </satellite>
    <satellite name="Relay"/>
    <groundStation name="Kourou" latitude="5.2" longitude="-52.8" altitude="12">
      <mainSensor name="Antenna" aperture="2" azimuthMin="0" azimuthMax="6.283185307179586"
                  elevationMin="0.0872664626" elevationMax="1.5707963" fixedAltitude="700">
        <linkedSatellite ref="Earth|SatA"/>
        <linkedSatellite ref="Earth|SatB"/>
        <linkedSatellite ref="Earth|Relay"/>
        <maskPoint name="Targets" file="targets.txt"/>
        <maskLine name="Limit" file="limit.txt"/>
        <maskSurface name="Zone" file="zone.txt"/>
      </mainSensor>
      <sensor name="Radar" aperture="0" halfAngle1="0.5" halfAngle2="0.5" fixedAltitude="800">
        <geometry><orientation><altAz value="30 90"/></orientation></geometry>
      </sensor>
    </groundStation>
    <groundStation name="Svalbard" latitude="78.23" longitude="15.39">
      <mainSensor name="Dish" aperture="2" azimuthMin="0" azimuthMax="6.283185307179586"
                  elevationMin="0.0872664626" elevationMax="1.5707963" fixedAltitude="700">
        <linkedSatellite ref="Earth|SatB"/>
      </mainSensor>
    </groundStation>
    <groundStation name="Lonely" latitude="-40" longitude="100"/>
    <poi name="Cities" file="cities.txt"/>
    <poi name="Capes" file="capes.txt"/>
  </body>
  <link name="SatA-SatB" first="Earth|SatA" second="Earth|SatB">
    <line color="#ff0000" style="0" width="1"/>
  </link>
  %1
  <events>
    <eventType name="AOS"/>
    <visibleTypes satellite="Earth|SatA"><show type="AOS"/></visibleTypes>
    <eventFile file="events.txt" satellite="Earth|SatA"/>
  </events>
</project>
)")
               .arg(relayLink
                        ? QStringLiteral("<link name=\"Relay-SatA\" first=\"Earth|Relay\" second=\"Earth|SatA\"/>")
                        : QString());
}

/*
 * The project read from its file, its projection for the view, the world scene on it in a
 * view, the updater, and init run. The project goes before the updater and the scene, as the
 * controller has it.
 */
struct StationScene
{
    QTemporaryDir dir;
    MaskRecordingFactory factory;
    std::unique_ptr<Project> project;
    std::unique_ptr<Carto::Updater> updater;
    std::unique_ptr<Graphics::WorldScene> scene;
    QGraphicsView view;
    Geometry::Projection* inForce = nullptr;

    explicit StationScene(Carto::UpdatableMode mode = Carto::SurfaceMode, int referenceKind = 2,
                          const QString& reference = QStringLiteral("Earth"),
                          const QString& projection = QStringLiteral("Equirectangular"), bool relayLink = false)
    {
        writeTextFile(dir.filePath(QStringLiteral("project.xml")),
                      projectText(referenceKind, reference, projection, relayLink));
        writeTextFile(dir.filePath(QStringLiteral("cities.txt")),
                      QStringLiteral("WUX_POI_VERS = 1.0\n48.8566 2.3522 \"Paris\"\n35.6762 139.6503 \"Tokyo\"\n"));
        writeTextFile(dir.filePath(QStringLiteral("capes.txt")),
                      QStringLiteral("WUX_POI_VERS = 1.0\n-34.35 18.47 \"Good Hope\"\n"));
        writeTextFile(dir.filePath(QStringLiteral("targets.txt")),
                      QStringLiteral("WUX_MASK_VERS = 1.0\n30 45 \"Target A\"\n20 120 \"Target B\"\n"));
        writeTextFile(dir.filePath(QStringLiteral("limit.txt")), QStringLiteral("WUX_MASK_VERS = 1.0\n10 20\n15 40\n"));
        writeTextFile(dir.filePath(QStringLiteral("zone.txt")),
                      QStringLiteral("WUX_MASK_VERS = 1.0\n10 10\n10 30\n25 30\n25 10\n"));
        writeTextFile(dir.filePath(QStringLiteral("events.txt")),
                      QStringLiteral("WUX_EVENT_VERS = 1.0\n\nMETA_START\nOBJECT_NAME = Earth|SatA\nTIME_SYSTEM = UTC\n"
                                     "META_STOP\n\n2024-01-01T01:00:00.000 AOS \"Pass 1\" \"First pass\"\n"
                                     "2024-01-01T03:00:00.000 AOS \"Pass 2\" \"Second pass\"\n"));
        project.reset(readDayProject(dir.filePath(QStringLiteral("project.xml")), &factory));
        updater.reset(new Carto::Updater(mode));
        scene.reset(new Graphics::WorldScene(project->createProjection(mode)));
        inForce = project->getProjection();
        view.setScene(scene.get());
        view.setFixedSize(400, 200);
        maskLog().clear();
    }
    ~StationScene() { endProjectScene(project, updater, scene, inForce); }
    void init() { project->init(scene.get(), updater->getMode(), updater.get()); }
    //! One update at the project's start, as the controller runs it after init.
    void update()
    {
        const MyTime start = MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));
        updater->updateOnProjectionChanged(start);
        updater->update(start);
    }

    template <typename T>
    T* named(const QString& fullName) const
    {
        const ProjectEntityHelper helper(project.get());
        return dynamic_cast<T*>(helper.getNamedObjectByFullName(fullName, ~0));
    }
    Carto::GroundStation* station(const char* name) const
    {
        return named<Carto::GroundStation>(QStringLiteral("Earth|") + QLatin1String(name));
    }
    Carto::Satellite* satellite(const char* name) const
    {
        return named<Carto::Satellite>(QStringLiteral("Earth|") + QLatin1String(name));
    }
    Carto::Body* earth() const { return named<Carto::Body>(QStringLiteral("Earth")); }
    //! The links stored under \a entity, as "other end's short name".
    QStringList linksOf(const CommonNamedObject* entity) const
    {
        QStringList ends;
        const auto& links = project->getStationSatelliteLinks();
        for (auto it = links.constFind(const_cast<CommonNamedObject*>(entity));
             it != links.constEnd() && it.key() == entity; ++it)
            ends << it->first->getShortName();
        ends.sort();
        return ends;
    }
    //! The link between \a station and \a satellite, or null.
    Link* link(const char* station, const char* satellite) const
    {
        const auto& links = project->getStationSatelliteLinks();
        CommonNamedObject* key = this->station(station);
        for (auto it = links.constFind(key); it != links.constEnd() && it.key() == key; ++it)
            if (it->first->getShortName() == QLatin1String(satellite))
                return it->second;
        return nullptr;
    }
    Link* fileLink(const char* name) const
    {
        const ProjectEntityHelper helper(project.get());
        return dynamic_cast<Link*>(helper.getVisualizerByFullName(QString::fromLatin1(name)));
    }
};

// Whether the icon's label is on the map.
bool labelShown(const Graphics::IconItem* icon)
{
    for (QGraphicsItem* child : icon->childItems())
        if (dynamic_cast<Graphics::TextItem*>(child))
            return child->isVisible();
    return false;
}

bool linkShown(const Link* link)
{
    return link->getGroup() && link->getGroup()->isVisible();
}

} // namespace

class TestProjectStations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stationLinksByView_data();
    void stationLinksByView();
    void stationLinkSetUp();
    void stationLinksShowWhereInSight();
    void fileLinks();
    void eventManagersByView_data();
    void eventManagersByView();
    void projectAndUpdaterGoCleanly();
    void aBrokenMaskFileReachesTheCaller();
    void slotsByHitMissAndKind_data();
    void slotsByHitMissAndKind();
    void allStationSwitches();
    void allPOIThenOne();
    void allPOITextLeavesTheIcons();
    void subEntityPointOfAStation();
    void stationLinkSwitchesNeedBothEnds();
    void stationLinkTexts();
    void stationAllLeavesLinks();
    void stationToggle();
    void twoTogglesRestoreWhatWasShown_data();
    void twoTogglesRestoreWhatWasShown();
    void aCommandBetweenTogglesWins_data();
    void aCommandBetweenTogglesWins();
    void aSwitchOffBetweenTogglesWins_data();
    void aSwitchOffBetweenTogglesWins();
    void sensorPartsFollowTheOwner();
    void satelliteAllWithSensorAndEclipse();
    void stationSensorBodySwitches();
    void maskSlots_data();
    void maskSlots();
    void linkTextFontAndFormat();
};

void TestProjectStations::stationLinksByView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("referenceKind");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("kourou");
    QTest::addColumn<QStringList>("svalbard");
    QTest::addColumn<QStringList>("satB");
    // Relay has no component, Lonely no main sensor: neither gets a link.
    QTest::newRow("surface: every station")
        << 0 << 2 << "Earth" << QStringList{"SatA", "SatB"} << QStringList{"SatB"} << QStringList{"Kourou", "Svalbard"};
    QTest::newRow("zenith: the reference station only")
        << 4 << 6 << "Earth|Kourou" << QStringList{"SatA", "SatB"} << QStringList() << QStringList{"Kourou"};
    QTest::newRow("sky: none") << 2 << 3 << "Earth|SatA" << QStringList() << QStringList() << QStringList();
    QTest::newRow("sensor: none") << 1 << 5 << "Earth|SatA|Bus|Camera" << QStringList() << QStringList()
                                  << QStringList();
}

void TestProjectStations::stationLinksByView()
{
    QFETCH(int, mode);
    QFETCH(int, referenceKind);
    QFETCH(QString, reference);
    QFETCH(QStringList, kourou);
    QFETCH(QStringList, svalbard);
    QFETCH(QStringList, satB);
    StationScene scene(static_cast<Carto::UpdatableMode>(mode), referenceKind, reference);
    scene.init();
    QCOMPARE(scene.linksOf(scene.station("Kourou")), kourou);
    QCOMPARE(scene.linksOf(scene.station("Svalbard")), svalbard);
    QCOMPARE(scene.linksOf(scene.satellite("SatB")), satB);
    QCOMPARE(scene.linksOf(scene.satellite("SatA")), kourou.isEmpty() ? QStringList() : QStringList{"Kourou"});
    QVERIFY(scene.linksOf(scene.station("Lonely")).isEmpty());
    QVERIFY(scene.linksOf(scene.satellite("Relay")).isEmpty());
    // The terminators (here the satellites' circles) belong to every view but the zenith view.
    QCOMPARE(scene.satellite("SatB")->getCircles().size(), mode == 4 ? 0 : 1);
    QVERIFY(scene.satellite("Relay")->getCircles().isEmpty());
}

void TestProjectStations::stationLinkSetUp()
{
    StationScene scene;
    scene.init();
    Link* link = scene.link("Kourou", "SatA");
    QVERIFY(link);
    // The satellite first, the station second, drawn in dashed yellow, registered and in the scene.
    QCOMPARE(link->getFirstEntity(), static_cast<CommonEntity*>(scene.satellite("SatA")));
    QCOMPARE(link->getSecondEntity(), static_cast<CommonEntity*>(scene.station("Kourou")));
    QCOMPARE(link->getLineStyle()->getColor(), QColor(Qt::yellow));
    QCOMPARE(link->getLineStyle()->getStyle(), int(CommonLineStyle::eDash));
    QVERIFY(scene.updater->isRegistered(link));
    QCOMPARE(link->getGroup()->scene(), scene.scene.get());
    // Made by the project, it is in no list of the project file.
    QVERIFY(!scene.project->getVisualizerList().contains(link));
    QCOMPARE(scene.project->getStationSatelliteLinks().size(), 6);
}

void TestProjectStations::stationLinksShowWhereInSight()
{
    StationScene scene;
    scene.init();
    scene.update();
    // SatA stands over Kourou, SatB over the pole, in sight of Svalbard only.
    QVERIFY(linkShown(scene.link("Kourou", "SatA")));
    QVERIFY(!linkShown(scene.link("Kourou", "SatB")));
    QVERIFY(linkShown(scene.link("Svalbard", "SatB")));
    const QString label = scene.link("Kourou", "SatA")->getLabel()->getText();
    QVERIFY2(label.startsWith(QLatin1String("El:")), qPrintable(label));

    // In the zenith view the reference's end is its anchor, and the link still shows.
    StationScene zenith(Carto::ZenithMode, 6, QStringLiteral("Earth|Kourou"));
    zenith.init();
    zenith.update();
    Link* link = zenith.link("Kourou", "SatA");
    QVERIFY(link->getSecondEnd() != static_cast<Geometry::Projectable*>(zenith.station("Kourou")));
    QVERIFY(linkShown(link));
}

void TestProjectStations::fileLinks()
{
    MessageLog log;
    StationScene scene(Carto::SurfaceMode, 2, QStringLiteral("Earth"), QStringLiteral("Equirectangular"), true);
    scene.init();
    Link* between = scene.fileLink("SatA-SatB");
    QVERIFY(between);
    QCOMPARE(between->getTextFormat(), QStringLiteral("${distance} km"));
    QVERIFY(scene.updater->isRegistered(between));
    // A link from a satellite without component has no place to start from: left out, named.
    Link* fromRelay = scene.fileLink("Relay-SatA");
    QVERIFY(fromRelay);
    QVERIFY(!scene.updater->isRegistered(fromRelay));
    QVERIFY(!fromRelay->getGroup());
    QCOMPARE(log.warnings().filter(QStringLiteral("Relay-SatA")).size(), 1);
    QVERIFY(log.warnings().filter(QStringLiteral("SatA-SatB")).isEmpty());
    // The slot of the project file's links switches them by full name.
    scene.update();
    QVERIFY(linkShown(between));
    scene.project->slotChangeVisualizerVisibility(QStringLiteral("SatA-SatB"), false);
    QVERIFY(!between->isEnabled());
    QVERIFY(!linkShown(between));
    scene.project->slotChangeVisualizerVisibility(QStringLiteral("SatA-SatB"), true);
    QVERIFY(between->isEnabled());
    QVERIFY(linkShown(between));
    scene.project->slotChangeVisualizerVisibility(QStringLiteral("Earth|SatA"), false);
    scene.project->slotChangeVisualizerVisibility(QStringLiteral("No such link"), false);
    QVERIFY(between->isEnabled());
}

void TestProjectStations::eventManagersByView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("referenceKind");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("attached");
    QTest::newRow("surface: SatA has a track and its events") << 0 << 2 << "Earth" << true;
    QTest::newRow("zenith view of Kourou") << 4 << 6 << "Earth|Kourou" << true;
    // Seen from SatA, SatA has no track: its events have nowhere to go.
    QTest::newRow("sky from SatA") << 2 << 3 << "Earth|SatA" << false;
}

void TestProjectStations::eventManagersByView()
{
    QFETCH(int, mode);
    QFETCH(int, referenceKind);
    QFETCH(QString, reference);
    QFETCH(bool, attached);
    StationScene scene(static_cast<Carto::UpdatableMode>(mode), referenceKind, reference);
    CommonGlobalEventManager* events = scene.project->getGlobalEventManager();
    QVERIFY(events);
    auto* manager = dynamic_cast<Carto::EventManager*>(events->getEventManager(scene.satellite("SatA")));
    QVERIFY(manager);
    QVERIFY(!events->findLoadedFile(scene.dir.filePath(QStringLiteral("events.txt"))));
    scene.init();
    QCOMPARE(manager->isInitialised(), attached);
    QCOMPARE(events->getEventManagers().contains(manager), attached);
    // The project's event files are loaded in every view; only an attached manager holds them.
    QVERIFY(!events->getFileManagers().isEmpty() || !attached);
    QCOMPARE(manager->getAllEvents(0).size(), attached ? 2 : 0);
}

void TestProjectStations::projectAndUpdaterGoCleanly()
{
    // The links are the project's own: deleted once each with it, before the updater goes.
    StationScene scene;
    scene.init();
    scene.update();
    QGraphicsItemGroup* group = scene.link("Kourou", "SatA")->getGroup();
    QVERIFY(scene.scene->items().contains(group));
    scene.project.reset();
    scene.updater.reset();
    // The links' items stay the scene's, which goes last.
    QVERIFY(scene.scene->items().contains(group));
}

void TestProjectStations::aBrokenMaskFileReachesTheCaller()
{
    // The zenith view of Kourou reads its antenna's masks while its body is initialised.
    StationScene scene(Carto::ZenithMode, 6, QStringLiteral("Earth|Kourou"));
    writeTextFile(scene.dir.filePath(QStringLiteral("zone.txt")),
                  QStringLiteral("WUX_MASK_VERS = 1.0\n10 10\n95 30\n"));
    QString text;
    try {
        scene.init();
    } catch (const MyException& e) {
        text = e.getText();
    }
    QVERIFY2(text.contains(QLatin1String("data line 2: Invalid latitude/longitude coordinates")), qPrintable(text));
    // What was built before stays (the sun comes first, with its track), and the project then
    // the updater go without fault.
    auto* sun = dynamic_cast<Carto::Body*>(scene.project->getSky()->getSun());
    QVERIFY(scene.project->getTrackHelper(sun));
    QVERIFY(!scene.project->getTrackHelper(scene.satellite("SatA")));
    scene.project.reset();
    scene.updater.reset();
}

void TestProjectStations::slotsByHitMissAndKind_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("acts");
    const QList<QPair<const char*, const char*>> cases{
        {"slotEnableStation", "Earth|Kourou"},
        {"slotEnableStationText", "Earth|Kourou"},
        {"slotEnableAllStation", "Earth"},
        {"slotEnableAllStationText", "Earth"},
        {"slotEnablePOI", "Earth|Cities"},
        {"slotEnablePOIText", "Earth|Cities"},
        {"slotEnableAllPOI", "Earth"},
        {"slotEnableAllPOIText", "Earth"},
        {"slotEnableAimContour", "Earth|Kourou|Radar"},
        {"slotEnableSensorTrace", "Earth|Kourou|Radar"},
        {"slotEnableAllSensorStationContour", "Earth"},
        {"slotEnableAllSensorStationSurface", "Earth"},
        {"slotEnableAllStationSatelliteLinks", "Earth"},
        {"slotEnableAllStationSatelliteLinksTexts", "Earth"},
        {"slotEnableStationLinksForSatellite", "Earth|SatA"},
        {"slotEnableEclipseCircle", "Earth|SatA"},
        {"slotEnableAllMask", "Earth|Kourou|Antenna"},
        {"slotEnableAllMaskText", "Earth|Kourou|Antenna"},
    };
    for (const auto& entry : cases) {
        QTest::addRow("%s hit", entry.first) << entry.first << entry.second << true;
        QTest::addRow("%s miss", entry.first) << entry.first << "Earth|Nowhere" << false;
        // A POI set is no station, body, sensor or satellite; for the POI slots a station is no POI.
        const bool poiSlot = QByteArray(entry.first).contains("POI");
        QTest::addRow("%s wrong kind", entry.first)
            << entry.first << (poiSlot ? "Earth|Kourou" : "Earth|Capes") << false;
    }
}

void TestProjectStations::slotsByHitMissAndKind()
{
    QFETCH(QString, slot);
    QFETCH(QString, name);
    QFETCH(bool, acts);
    StationScene scene;
    scene.init();
    Carto::Body* earth = scene.earth();
    Carto::GroundStation* kourou = scene.station("Kourou");
    auto* poi = scene.named<Carto::POI>(QStringLiteral("Earth|Cities"));
    auto* radar = scene.named<Carto::SensorStation>(QStringLiteral("Earth|Kourou|Radar"));
    auto* antenna = scene.named<Carto::SensorStation>(QStringLiteral("Earth|Kourou|Antenna"));
    Carto::PartVisibilityHelper& parts = scene.project->partVisibility();
    // Every state a slot of the table can change, switched off by the call below.
    auto state = [&]() {
        return QVector<bool>{parts.storedSwitch(kourou->getFullName(), QStringLiteral("all")),
                             parts.storedSwitch(kourou->getFullName(), QStringLiteral("text")),
                             parts.storedSwitch(kourou->getFullName(), QStringLiteral("stationlinks")),
                             parts.storedSwitch(kourou->getFullName(), QStringLiteral("stationlinkstexts")),
                             parts.storedSwitch(radar->getFullName(), QStringLiteral("contour")),
                             parts.storedSwitch(radar->getFullName(), QStringLiteral("surface")),
                             parts.storedSwitch(QStringLiteral("Earth|SatA"), QStringLiteral("stationlinks")),
                             parts.storedSwitch(QStringLiteral("Earth|SatA"), QStringLiteral("eclipseCircle")),
                             earth->switches().stations,
                             earth->switches().stationLabels,
                             earth->switches().pois,
                             earth->switches().poiLabels,
                             earth->switches().stationSensorContours,
                             earth->switches().stationSensorSurfaces,
                             antenna->isMasksVisible(),
                             antenna->isMaskTextsVisible(),
                             poi->points().first().item && poi->points().first().item->isVisible(),
                             poi->points().first().item && labelShown(poi->points().first().item)};
    };
    // The body-wide switches and the POI's own switches on first, so that "off" is a change.
    for (const char* all :
         {"slotEnableAllStation", "slotEnableAllStationText", "slotEnableAllPOI", "slotEnableAllPOIText",
          "slotEnableAllSensorStationContour", "slotEnableAllSensorStationSurface"})
        QVERIFY(QMetaObject::invokeMethod(scene.project.get(), all, Q_ARG(QString, QStringLiteral("Earth")),
                                          Q_ARG(bool, true)));
    scene.project->slotEnableAllMask(QStringLiteral("Earth|Kourou|Antenna"), true);
    scene.project->slotEnableAllMaskText(QStringLiteral("Earth|Kourou|Antenna"), true);
    scene.project->slotEnablePOI(QStringLiteral("Earth|Cities"), true);
    scene.project->slotEnablePOIText(QStringLiteral("Earth|Cities"), true);
    scene.update();
    const QVector<bool> before = state();
    QVERIFY(poi->points().first().item->isVisible());
    QVERIFY(QMetaObject::invokeMethod(scene.project.get(), slot.toLatin1().constData(), Q_ARG(QString, name),
                                      Q_ARG(bool, false)));
    QCOMPARE(state() != before, acts);
}

void TestProjectStations::allStationSwitches()
{
    StationScene scene;
    scene.init();
    scene.update();
    Graphics::IconItem* icon = scene.station("Kourou")->getItem();
    QVERIFY(icon);
    // Hidden until the body's switch allows it; then the station's own switch decides.
    QVERIFY(!icon->isVisible());
    scene.project->slotEnableStation(QStringLiteral("Earth|Kourou"), true);
    QVERIFY(!icon->isVisible());
    scene.project->slotEnableAllStation(QStringLiteral("Earth"), true);
    QVERIFY(icon->isVisible());
    scene.project->slotEnableStation(QStringLiteral("Earth|Kourou"), false);
    QVERIFY(!icon->isVisible());
    scene.project->slotEnableStation(QStringLiteral("Earth|Kourou"), true);
    QVERIFY(icon->isVisible());
    scene.project->slotEnableAllStation(QStringLiteral("Earth"), false);
    QVERIFY(!icon->isVisible());
    // The main-window action flips each station's "all".
    scene.project->slotEnableAllStation(QStringLiteral("Earth"), true);
    scene.project->slotToggleStationsVisible();
    QVERIFY(!icon->isVisible());
    QVERIFY(!scene.station("Svalbard")->getItem()->isVisible());
    scene.project->slotToggleStationsVisible();
    QVERIFY(icon->isVisible());
}

void TestProjectStations::allPOIThenOne()
{
    StationScene scene;
    scene.init();
    scene.update();
    auto* cities = scene.named<Carto::POI>(QStringLiteral("Earth|Cities"));
    QVERIFY(!cities->points().isEmpty());
    auto shown = [&] {
        int count = 0;
        for (const Carto::POI::Point& point : cities->points())
            count += point.item && point.item->isVisible() ? 1 : 0;
        return count;
    };
    scene.project->slotEnableAllPOI(QStringLiteral("Earth"), true);
    scene.project->slotEnablePOI(QStringLiteral("Earth|Cities"), true);
    scene.update();
    QVERIFY(shown() > 0);
    // The body switch off hides every point; the POI's own switch on afterwards cannot show them.
    scene.project->slotEnableAllPOI(QStringLiteral("Earth"), false);
    QCOMPARE(shown(), 0);
    scene.project->slotEnablePOI(QStringLiteral("Earth|Cities"), true);
    scene.update();
    QCOMPARE(shown(), 0);
    scene.project->slotEnableAllPOI(QStringLiteral("Earth"), true);
    scene.update();
    QVERIFY(shown() > 0);
    // The icon colour reaches the points of that set only.
    scene.project->slotChangePOIIconColor(QStringLiteral("Earth|Cities"), QColor(Qt::green));
    scene.project->slotChangePOIIconColor(QStringLiteral("Earth|Kourou"), QColor(Qt::green));
}

// "AllPoiTextVisible" switches the labels of a body's points, never their icons.
void TestProjectStations::allPOITextLeavesTheIcons()
{
    StationScene scene;
    scene.init();
    scene.update();
    QList<Carto::POI*> sets{scene.named<Carto::POI>(QStringLiteral("Earth|Cities")),
                            scene.named<Carto::POI>(QStringLiteral("Earth|Capes"))};
    auto count = [&sets](bool labels) {
        int n = 0;
        for (Carto::POI* poi : sets)
            for (const Carto::POI::Point& point : poi->points())
                n += point.item && (labels ? labelShown(point.item) : point.item->isVisible()) ? 1 : 0;
        return n;
    };
    const int points = sets.at(0)->points().size() + sets.at(1)->points().size();
    QCOMPARE(points, 3);
    scene.project->slotEnableAllPOI(QStringLiteral("Earth"), true);
    scene.project->slotEnableAllPOIText(QStringLiteral("Earth"), true);
    for (const char* name : {"Earth|Cities", "Earth|Capes"}) {
        scene.project->slotEnablePOI(QString::fromLatin1(name), true);
        scene.project->slotEnablePOIText(QString::fromLatin1(name), true);
    }
    scene.update();
    QCOMPARE(count(false), points);
    QCOMPARE(count(true), points);

    scene.project->slotEnableAllPOIText(QStringLiteral("Earth"), false);
    scene.update();
    QCOMPARE(count(true), 0);
    QCOMPARE(count(false), points);

    scene.project->slotEnableAllPOIText(QStringLiteral("Earth"), true);
    scene.update();
    QCOMPARE(count(true), points);
    QCOMPARE(count(false), points);
}

void TestProjectStations::subEntityPointOfAStation()
{
    StationScene scene;
    scene.init();
    scene.update();
    Graphics::IconItem* icon = scene.station("Kourou")->getItem();
    scene.project->slotEnableStation(QStringLiteral("Earth|Kourou"), true);
    scene.project->slotEnableAllStation(QStringLiteral("Earth"), true);
    QVERIFY(icon->isVisible());
    // Straight to the station's icon, past its parts: the "icon" part is not written.
    scene.project->slotEnableSubEntityPoint(QStringLiteral("Earth|Kourou"), false);
    QVERIFY(!icon->isVisible());
    QVERIFY(!scene.project->partVisibility().isStored(QStringLiteral("Earth|Kourou"), QStringLiteral("icon")));
    scene.project->slotEnableSubEntityPoint(QStringLiteral("Earth|Kourou"), true);
    QVERIFY(icon->isVisible());
}

void TestProjectStations::stationLinkSwitchesNeedBothEnds()
{
    StationScene scene;
    scene.init();
    Link* kourouA = scene.link("Kourou", "SatA");
    Link* kourouB = scene.link("Kourou", "SatB");
    Link* svalbardB = scene.link("Svalbard", "SatB");
    auto enabled = [&] { return QVector<bool>{kourouA->isEnabled(), kourouB->isEnabled(), svalbardB->isEnabled()}; };
    QCOMPARE(enabled(), (QVector<bool>{true, true, true}));
    scene.project->slotEnableStationLinksForSatellite(QStringLiteral("Earth|SatB"), false);
    QCOMPARE(enabled(), (QVector<bool>{true, false, false}));
    scene.project->slotEnableAllStationSatelliteLinks(QStringLiteral("Earth"), false);
    QCOMPARE(enabled(), (QVector<bool>{false, false, false}));
    // SatB's links back on: still off, as the stations' switches are off.
    scene.project->slotEnableStationLinksForSatellite(QStringLiteral("Earth|SatB"), true);
    QCOMPARE(enabled(), (QVector<bool>{false, false, false}));
    scene.project->slotEnableAllStationSatelliteLinks(QStringLiteral("Earth"), true);
    QCOMPARE(enabled(), (QVector<bool>{true, true, true}));
    // A satellite switched off as a whole takes its links with it, and gives them back.
    scene.project->slotHierarchyVisibility(QStringLiteral("Earth|SatA"), false);
    QCOMPARE(enabled(), (QVector<bool>{false, true, true}));
    scene.project->slotHierarchyVisibility(QStringLiteral("Earth|SatA"), true);
    QCOMPARE(enabled(), (QVector<bool>{true, true, true}));
}

void TestProjectStations::stationLinkTexts()
{
    StationScene scene;
    scene.init();
    Link* kourouA = scene.link("Kourou", "SatA");
    Link* svalbardB = scene.link("Svalbard", "SatB");
    // The labels as their links would show them (a link out of sight hides its whole group).
    auto shown = [](Link* link) { return link->getLabel()->isVisibleTo(link->getGroup()); };
    QVERIFY(shown(kourouA));
    scene.project->slotEnableAllStationSatelliteLinksTexts(QStringLiteral("Earth"), false);
    QVERIFY(!shown(kourouA));
    QVERIFY(!shown(svalbardB));
    // The labels follow the station alone, whatever the satellites' switches say.
    scene.project->slotEnableStationLinksForSatellite(QStringLiteral("Earth|SatA"), false);
    scene.project->partVisibility().setStationPart(scene.station("Kourou"), QStringLiteral("stationlinkstexts"), true);
    QVERIFY(shown(kourouA));
    QVERIFY(!shown(svalbardB));
}

void TestProjectStations::stationAllLeavesLinks()
{
    StationScene scene;
    scene.init();
    Link* kourouA = scene.link("Kourou", "SatA");
    scene.project->slotEnableAllStationSatelliteLinks(QStringLiteral("Earth"), false);
    QVERIFY(!kourouA->isEnabled());
    // "all" re-applies the icon, the label and the sensors, never the links.
    scene.project->slotEnableStation(QStringLiteral("Earth|Kourou"), false);
    scene.project->slotEnableStation(QStringLiteral("Earth|Kourou"), true);
    QVERIFY(!kourouA->isEnabled());
    scene.project->slotEnableAllStationSatelliteLinks(QStringLiteral("Earth"), true);
    QVERIFY(kourouA->isEnabled());
    scene.project->slotEnableStation(QStringLiteral("Earth|Kourou"), false);
    QVERIFY(kourouA->isEnabled());
}

void TestProjectStations::stationToggle()
{
    StationScene scene;
    scene.init();
    Carto::PartVisibilityHelper& parts = scene.project->partVisibility();
    Carto::GroundStation* kourou = scene.station("Kourou");
    QVERIFY(parts.isPartVisible(kourou, QStringLiteral("icon")));
    parts.setStationPart(kourou, QStringLiteral("toggle"), true);
    QVERIFY(!parts.storedSwitch(kourou->getFullName(), QStringLiteral("all")));
    QVERIFY(!parts.isStored(kourou->getFullName(), QStringLiteral("toggle")));
    QVERIFY(!parts.isPartVisible(kourou, QStringLiteral("icon")));
    parts.setStationPart(kourou, QStringLiteral("toggle"), false);
    QVERIFY(parts.storedSwitch(kourou->getFullName(), QStringLiteral("all")));
    // An unknown part is stored and does nothing.
    parts.setStationPart(kourou, QStringLiteral("halo"), false);
    QVERIFY(parts.isStored(kourou->getFullName(), QStringLiteral("halo")));
}

void TestProjectStations::sensorPartsFollowTheOwner()
{
    StationScene scene;
    scene.init();
    auto* radar = scene.named<Carto::SensorStation>(QStringLiteral("Earth|Kourou|Radar"));
    QVERIFY(radar);
    scene.project->slotEnableAllSensorStationContour(QStringLiteral("Earth"), true);
    scene.project->slotEnableAimContour(QStringLiteral("Earth|Kourou|Radar"), true);
    QVERIFY(radar->isContourVisible());
    // The station off as a whole hides the contour, whose own switch stays on...
    scene.project->slotEnableStation(QStringLiteral("Earth|Kourou"), false);
    QVERIFY(!radar->isContourVisible());
    QVERIFY(scene.project->partVisibility().storedSwitch(radar->getFullName(), QStringLiteral("contour")));
    // ... and it comes back with the station, without being written again.
    scene.project->slotEnableStation(QStringLiteral("Earth|Kourou"), true);
    QVERIFY(radar->isContourVisible());
    // The sensor's own "all" is no cap.
    scene.project->partVisibility().setStationSensorPart(radar, QStringLiteral("all"), false);
    QVERIFY(
        scene.project->partVisibility().isSensorPartVisible(scene.station("Kourou"), radar, QStringLiteral("contour")));
    // A satellite sensor's contour with its satellite's "all".
    auto* camera = scene.named<Carto::SensorSatellite>(QStringLiteral("Earth|SatA|Bus|Camera"));
    QVERIFY(camera);
    scene.project->slotEnableAimContour(QStringLiteral("Earth|SatA|Bus|Camera"), true);
    QVERIFY(camera->getContourItem()->isVisible());
    scene.project->slotHierarchyVisibility(QStringLiteral("Earth|SatA"), false);
    QVERIFY(!camera->getContourItem()->isVisible());
    scene.project->slotHierarchyVisibility(QStringLiteral("Earth|SatA"), true);
    QVERIFY(camera->getContourItem()->isVisible());
    scene.project->slotEnableAimContour(QStringLiteral("Earth|SatA|Bus|Camera"), false);
    QVERIFY(!camera->getContourItem()->isVisible());
}

void TestProjectStations::satelliteAllWithSensorAndEclipse()
{
    StationScene scene;
    scene.init();
    Carto::Satellite* sat = scene.satellite("SatA");
    auto* area = dynamic_cast<Carto::EclipseArea*>(sat->getEclipseCircle());
    QVERIFY(area && area->getSurface());
    scene.project->slotEnableEclipseCircle(QStringLiteral("Earth|SatA"), true);
    QVERIFY(area->getSurface()->isVisible());
    scene.project->slotEnableEclipseCircle(QStringLiteral("Earth|SatA"), false);
    QVERIFY(!area->getSurface()->isVisible());
    scene.project->slotEnableEclipseCircle(QStringLiteral("Earth|SatA"), true);
    scene.project->slotHierarchyVisibility(QStringLiteral("Earth|SatA"), false);
    QVERIFY(!area->getSurface()->isVisible());
    scene.project->slotToggleSatellitesVisible();
    QVERIFY(area->getSurface()->isVisible());
    // A satellite without eclipse area takes the switch without fault.
    scene.project->slotEnableEclipseCircle(QStringLiteral("Earth|SatB"), true);
    scene.project->slotEnableEclipseCircle(QStringLiteral("Earth|Relay"), true);
}

void TestProjectStations::stationSensorBodySwitches()
{
    StationScene scene;
    scene.init();
    scene.update();
    auto* radar = scene.named<Carto::SensorStation>(QStringLiteral("Earth|Kourou|Radar"));
    Graphics::SurfaceItem* surface = radar->getSurfaceItem();
    QVERIFY(surface);
    QVERIFY(!surface->childItems().isEmpty());
    auto filled = [&] {
        for (QGraphicsItem* child : surface->childItems())
            if (auto* polygon = qgraphicsitem_cast<QGraphicsPolygonItem*>(child))
                if (polygon->brush().style() != Qt::NoBrush)
                    return true;
        return false;
    };
    // The sensor's own switch alone does not fill it while the body's is off.
    scene.project->slotEnableSensorTrace(QStringLiteral("Earth|Kourou|Radar"), true);
    QVERIFY(!filled());
    // The body switch re-applies each sensor's own flag with it.
    scene.project->slotEnableAllSensorStationSurface(QStringLiteral("Earth"), true);
    QVERIFY(filled());
    scene.project->slotEnableAllSensorStationSurface(QStringLiteral("Earth"), false);
    QVERIFY(!filled());
    QVERIFY(radar->isSurfaceVisible());
    scene.project->slotEnableSensorTrace(QStringLiteral("Earth|Kourou|Radar"), false);
    scene.project->slotEnableAllSensorStationSurface(QStringLiteral("Earth"), true);
    QVERIFY(!filled());
    QCOMPARE(scene.earth()->switches().stationSensorSurfaces, true);
}

void TestProjectStations::maskSlots_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("calls");
    const QString point = QStringLiteral("Earth|Kourou|Antenna|Targets");
    const QString line = QStringLiteral("Earth|Kourou|Antenna|Limit");
    const QString surface = QStringLiteral("Earth|Kourou|Antenna|Zone");
    QTest::newRow("point") << "slotEnableMaskPoint" << point << QStringList{"Targets items on"};
    QTest::newRow("point text") << "slotEnableMaskPointText" << point << QStringList{"Targets labels on"};
    QTest::newRow("line") << "slotEnableMaskLine" << line << QStringList{"Limit items on"};
    QTest::newRow("line text") << "slotEnableMaskLineText" << line << QStringList{"Limit labels on"};
    QTest::newRow("surface") << "slotEnableMaskSurface" << surface << QStringList{"Zone items on"};
    QTest::newRow("surface text") << "slotEnableMaskSurfaceText" << surface << QStringList{"Zone labels on"};
    QTest::newRow("surface outline") << "slotEnableMaskSurfaceOutline" << surface << QStringList{"Zone kind 2 on"};
    QTest::newRow("surface fill") << "slotEnableMaskSurfaceFill" << surface << QStringList{"Zone kind 3 on"};
    // Each slot finds its own kind of mask only.
    QTest::newRow("point slot on a line") << "slotEnableMaskPoint" << line << QStringList();
    QTest::newRow("line slot on a surface") << "slotEnableMaskLineText" << surface << QStringList();
    QTest::newRow("surface slot on a point") << "slotEnableMaskSurfaceFill" << point << QStringList();
    QTest::newRow("unknown mask") << "slotEnableMaskSurface"
                                  << "Earth|Kourou|Antenna|Nothing" << QStringList();
    QTest::newRow("the sensor's name") << "slotEnableMaskPoint"
                                       << "Earth|Kourou|Antenna" << QStringList();
}

void TestProjectStations::maskSlots()
{
    QFETCH(QString, slot);
    QFETCH(QString, name);
    QFETCH(QStringList, calls);
    // The zenith view of Kourou draws its antenna's masks.
    StationScene scene(Carto::ZenithMode, 6, QStringLiteral("Earth|Kourou"));
    scene.init();
    scene.project->slotEnableAllMask(QStringLiteral("Earth|Kourou|Antenna"), true);
    scene.project->slotEnableAllMaskText(QStringLiteral("Earth|Kourou|Antenna"), true);
    maskLog().clear();
    QVERIFY(QMetaObject::invokeMethod(scene.project.get(), slot.toLatin1().constData(), Q_ARG(QString, name),
                                      Q_ARG(bool, true)));
    QCOMPARE(maskLog(), calls);
}

void TestProjectStations::linkTextFontAndFormat()
{
    StationScene scene;
    scene.init();
    scene.update();
    scene.project->slotChangeStationSatelliteLinksTextFormat(QStringLiteral("${elevation}/${azimuth}"));
    for (Link* link : {scene.link("Kourou", "SatA"), scene.link("Kourou", "SatB"), scene.link("Svalbard", "SatB")})
        QCOMPARE(link->getTextFormat(), QStringLiteral("${elevation}/${azimuth}"));
    // The project file's links keep theirs.
    QCOMPARE(scene.fileLink("SatA-SatB")->getTextFormat(), QStringLiteral("${distance} km"));
    scene.update();
    Graphics::TextItem* label = scene.link("Kourou", "SatA")->getLabel();
    QVERIFY2(QRegularExpression(QStringLiteral("^-?[0-9.]+/-?[0-9.]+$")).match(label->getText()).hasMatch(),
             qPrintable(label->getText()));
    // The font reaches every station link's label, shown or not, and no other link's.
    const QFont font(QStringLiteral("Sans"), 17);
    scene.project->slotChangeStationSatelliteLinksTextFont(font);
    for (Link* link : {scene.link("Kourou", "SatA"), scene.link("Kourou", "SatB"), scene.link("Svalbard", "SatB")})
        QCOMPARE(link->getLabel()->getFont(), font);
    QVERIFY(scene.fileLink("SatA-SatB")->getLabel()->getFont() != font);
}

namespace {

// Whether each item of the scene is shown, in the scene's order, with the name it draws for.
QStringList shownItems(const Graphics::WorldScene& scene)
{
    QStringList shown;
    for (const QGraphicsItem* item : scene.items(Qt::AscendingOrder))
        shown << QStringLiteral("%1 %2 z%3 %4")
                     .arg(item->data(0).toString())
                     .arg(item->type())
                     .arg(item->zValue())
                     .arg(item->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    return shown;
}

// The broker's switches of a "CMD STRUCT" line: the slot's stem and its two arguments.
void apply(Project& project, const QString& command)
{
    const QStringList words = command.split(QLatin1Char(' '));
    const QString name = words.value(1);
    const bool on = words.value(2) == QLatin1String("true");
    const QString what = words.value(0);
    if (what == QLatin1String("SubEntityPointVisible"))
        project.slotEnableSubEntityPoint(name, on);
    else if (what == QLatin1String("VisibilityCircleVisible"))
        project.slotEnableVisibilityCircle(name, on);
    else if (what == QLatin1String("EclipseCircleVisible"))
        project.slotEnableEclipseCircle(name, on);
    else if (what == QLatin1String("TrackVisible"))
        project.slotEnableTrack(name, on);
    else if (what == QLatin1String("HierarchyVisible"))
        project.slotHierarchyVisibility(name, on);
    else if (what == QLatin1String("AimContourVisible"))
        project.slotEnableAimContour(name, on);
    else if (what == QLatin1String("AimTraceVisible"))
        project.slotEnableSensorTrace(name, on);
    else if (what == QLatin1String("StationVisible"))
        project.slotEnableStation(name, on);
    else if (what == QLatin1String("StationTextVisible"))
        project.slotEnableStationText(name, on);
    else if (what == QLatin1String("AllStationVisible"))
        project.slotEnableAllStation(name, on);
    else if (what == QLatin1String("AllStationTextVisible"))
        project.slotEnableAllStationText(name, on);
    else if (what == QLatin1String("AllSensorStationContourVisible"))
        project.slotEnableAllSensorStationContour(name, on);
    else if (what == QLatin1String("AllStationSatelliteLinksVisible"))
        project.slotEnableAllStationSatelliteLinks(name, on);
    else if (what == QLatin1String("StationLinksVisible"))
        project.slotEnableStationLinksForSatellite(name, on);
    else
        qFatal("no such switch in the test: %s", qPrintable(what));
}

} // namespace

void TestProjectStations::twoTogglesRestoreWhatWasShown_data()
{
    QTest::addColumn<QStringList>("commands"); // the broker's switches first
    QTest::addColumn<QString>("toggle");       // "satellites" (Ctrl+S) or "stations" (Ctrl+G)
    QTest::newRow("satellites, nothing switched: all hidden stay hidden") << QStringList{} << "satellites";
    QTest::newRow("satellites, some parts on: the parts never switched stay as they were")
        << QStringList{"SubEntityPointVisible Earth|SatA true",
                       "SubEntityPointVisible Earth|SatB true",
                       "TrackVisible Earth|SatA true",
                       "AimContourVisible Earth|SatA|Bus|Camera true",
                       "VisibilityCircleVisible Earth|SatB true",
                       "AllStationVisible Earth true",
                       "StationLinksVisible Earth|SatA false"}
        << "satellites";
    QTest::newRow("satellites, a part switched off")
        << QStringList{"SubEntityPointVisible Earth|SatA true", "EclipseCircleVisible Earth|SatA true",
                       "EclipseCircleVisible Earth|SatA false", "AllStationSatelliteLinksVisible Earth false"}
        << "satellites";
    // A station's icon and label start switched off: Lonely is never shown.
    QTest::newRow("stations, two shown, one with its label")
        << QStringList{"AllStationVisible Earth true",       "AllStationTextVisible Earth true",
                       "StationVisible Earth|Kourou true",   "StationTextVisible Earth|Kourou true",
                       "StationVisible Earth|Svalbard true", "StationTextVisible Earth|Svalbard false"}
        << "stations";
    QTest::newRow("stations, an icon hidden past the parts, a sensor contour shown")
        << QStringList{"AllStationVisible Earth true",
                       "StationVisible Earth|Kourou true",
                       "StationVisible Earth|Svalbard true",
                       "SubEntityPointVisible Earth|Kourou false",
                       "AllSensorStationContourVisible Earth true",
                       "AimContourVisible Earth|Kourou|Antenna true"}
        << "stations";
}

// The window's toggles, pressed twice, give back exactly what the map showed: parts never
// switched read as on, but the entities showed less.
void TestProjectStations::twoTogglesRestoreWhatWasShown()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, toggle);
    StationScene scene;
    scene.init();
    for (const QString& command : commands)
        apply(*scene.project, command);
    scene.update();
    const QStringList before = shownItems(*scene.scene);
    auto press = [&]() {
        if (toggle == QLatin1String("satellites"))
            scene.project->slotToggleSatellitesVisible();
        else
            scene.project->slotToggleStationsVisible();
        scene.update();
    };
    press();
    const QStringList hidden = shownItems(*scene.scene);
    press();
    QCOMPARE(shownItems(*scene.scene), before);
    // Where the broker showed something, the first press hid it.
    if (!commands.isEmpty())
        QVERIFY2(hidden != before, "the first press hid nothing");
}

void TestProjectStations::aCommandBetweenTogglesWins_data()
{
    QTest::addColumn<QString>("command"); // between the two presses of Ctrl+S
    QTest::addColumn<QString>("shown");   // what the second press shows of SatA, by its switches
    QTest::newRow("the track switched on while hidden") << "TrackVisible Earth|SatA true"
                                                        << "track";
    QTest::newRow("the satellite shown as a whole by the broker, then toggled") << "HierarchyVisible Earth|SatA true"
                                                                                << "hidden again";
    QTest::newRow("the camera's contour switched on while hidden") << "AimContourVisible Earth|SatA|Bus|Camera true"
                                                                   << "contour";
}

// A part the broker switches between the two presses comes back by its switch; the rest as it
// was shown.
void TestProjectStations::aCommandBetweenTogglesWins()
{
    QFETCH(QString, command);
    QFETCH(QString, shown);
    StationScene scene;
    scene.init();
    Carto::Satellite* sat = scene.satellite("SatA");
    Carto::Track* track = scene.project->getTrackHelper(sat)->getTrack();
    auto* camera = scene.named<Carto::SensorSatellite>(QStringLiteral("Earth|SatA|Bus|Camera"));
    QVERIFY(camera);
    scene.project->slotEnableSubEntityPoint(QStringLiteral("Earth|SatA"), true);
    QVERIFY(sat->isSubPointVisible() && !track->isVisible() && !camera->isContourVisible());
    scene.project->slotToggleSatellitesVisible();
    QVERIFY(!sat->isSubPointVisible());
    apply(*scene.project, command);
    scene.project->slotToggleSatellitesVisible();
    if (shown == QLatin1String("hidden again")) {
        // The broker's "all" on shows every part by its switches (a part never switched reads
        // as on), and the toggle then hides the satellite.
        QVERIFY(!sat->isSubPointVisible() && !track->isVisible() && !camera->isContourVisible());
        scene.project->slotToggleSatellitesVisible();
        QVERIFY(sat->isSubPointVisible() && track->isVisible() && camera->isContourVisible());
        return;
    }
    QVERIFY(sat->isSubPointVisible());
    QCOMPARE(track->isVisible(), shown == QLatin1String("track"));
    QCOMPARE(camera->isContourVisible(), shown == QLatin1String("contour"));
    QVERIFY(!camera->isSurfaceVisible());
    QVERIFY(!sat->getCircles().first()->isVisible());
}

void TestProjectStations::aSwitchOffBetweenTogglesWins_data()
{
    QTest::addColumn<QString>("toggle");          // "satellites" (Ctrl+S) or "stations" (Ctrl+G)
    QTest::addColumn<QStringList>("before");      // the broker's switches before the first press
    QTest::addColumn<QString>("between");         // the switch off between the two presses
    QTest::addColumn<QStringList>("switchesSay"); // after "before", what alone shows what the switches then say
    const QStringList satA{"SubEntityPointVisible Earth|SatA true", "VisibilityCircleVisible Earth|SatA true",
                           "AimContourVisible Earth|SatA|Bus|Camera true"};
    // Kourou's icon part is never written: it reads as on, but the icon was never shown.
    const QStringList kourou{"AllStationVisible Earth true", "AllStationTextVisible Earth true",
                             "StationTextVisible Earth|Kourou true", "StationVisible Earth|Svalbard true"};
    // Hidden as a whole by the broker: every part by its switches, those never written as on.
    QTest::newRow("satellites: SatA's all off") << "satellites" << satA << "HierarchyVisible Earth|SatA false"
                                                << QStringList{"HierarchyVisible Earth|SatA true"};
    QTest::newRow("satellites: SatA's sub-point off")
        << "satellites" << satA << "SubEntityPointVisible Earth|SatA false"
        << QStringList{"SubEntityPointVisible Earth|SatA false"};
    QTest::newRow("satellites: the camera's contour off")
        << "satellites" << satA << "AimContourVisible Earth|SatA|Bus|Camera false"
        << QStringList{"AimContourVisible Earth|SatA|Bus|Camera false"};
    // A link needs both ends: the station's "all" and the satellite's "stationlinks" each count.
    QTest::newRow("satellites: Kourou's all off takes its links")
        << "satellites" << satA << "StationVisible Earth|Kourou false"
        << QStringList{"StationVisible Earth|Kourou false", "StationLinksVisible Earth|SatA true",
                       "StationLinksVisible Earth|SatB true"};
    QTest::newRow("satellites: SatA's station links off")
        << "satellites" << satA << "StationLinksVisible Earth|SatA false"
        << QStringList{"StationLinksVisible Earth|SatA false"};
    QTest::newRow("stations: Kourou's all off") << "stations" << kourou << "StationVisible Earth|Kourou false"
                                                << QStringList{"StationVisible Earth|Kourou true"};
    QTest::newRow("stations: Kourou's label off")
        << "stations" << kourou + QStringList{"StationVisible Earth|Kourou true"}
        << "StationTextVisible Earth|Kourou false" << QStringList{"StationTextVisible Earth|Kourou false"};
}

// A toggle hides an entity, the broker then switches it, or one of its parts, off: the second
// press shows what the switches now say, not what the first press hid.
void TestProjectStations::aSwitchOffBetweenTogglesWins()
{
    QFETCH(QString, toggle);
    QFETCH(QStringList, before);
    QFETCH(QString, between);
    QFETCH(QStringList, switchesSay);
    auto state = [](StationScene& scene) {
        scene.update();
        QStringList shown = shownItems(*scene.scene);
        for (const auto& ends :
             {std::make_pair("Kourou", "SatA"), std::make_pair("Kourou", "SatB"), std::make_pair("Svalbard", "SatB")}) {
            shown << QStringLiteral("link %1-%2 %3")
                         .arg(QLatin1String(ends.first), QLatin1String(ends.second),
                              scene.link(ends.first, ends.second)->isEnabled() ? "on" : "off");
        }
        for (const char* name : {"Earth|SatA|Bus|Camera", "Earth|Kourou|Antenna", "Earth|Kourou|Radar"}) {
            const auto* sensor = scene.named<Carto::Sensor>(QString::fromLatin1(name));
            shown << QStringLiteral("%1 contour %2 surface %3")
                         .arg(QLatin1String(name), sensor->isContourVisible() ? "on" : "off",
                              sensor->isSurfaceVisible() ? "on" : "off");
        }
        return shown;
    };
    StationScene scene;
    scene.init();
    for (const QString& command : before)
        apply(*scene.project, command);
    const QStringList shownFirst = state(scene);
    auto press = [&]() {
        if (toggle == QLatin1String("satellites"))
            scene.project->slotToggleSatellitesVisible();
        else
            scene.project->slotToggleStationsVisible();
    };
    press();
    apply(*scene.project, between);
    press();

    // The same switches and updates, without the presses.
    StationScene told;
    told.init();
    for (const QString& command : before)
        apply(*told.project, command);
    state(told);
    for (const QString& command : switchesSay)
        apply(*told.project, command);
    const QStringList expected = state(told);
    QCOMPARE(state(scene), expected);
    // The row proves something: what the first press hid differs from what the switches say.
    QVERIFY(expected != shownFirst);
}

QTEST_MAIN(TestProjectStations)
#include "tst_ProjectStations.moc"
