/*
 * Puts a cluster of orbiting objects on a flat map and checks its icons: where they stand at a
 * given time, when they show, and what their tooltips say. ClusterMap writes small orbit files
 * into a temporary folder and adds them to the cluster; init() then builds one icon for each, and
 * updateGeometry() moves the icons to an instant. The orbits are straight lines, so the tests work
 * out each expected place themselves and send it through the same coordinate system and
 * projection. Orbit data are released when the time leaves an object's span and read again when it
 * returns, so several tests depend on the order of their updates.
 */
#include "Carto/Entities/Cluster.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProcessValues.h"
#include "Geometry/RootTransform.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Graphics/IconItem.h"
#include "Graphics/WorldScene.h"

#include "MessageLog.h"

#include <CommonFileCcsds.h>
#include <CommonProject.h>
#include <MyDuration.h>
#include <MyTime.h>

#include <QFile>
#include <QGraphicsItemGroup>
#include <QTemporaryDir>
#include <QTime>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;

namespace {

// Counts from the start of the test day and takes fractions and negative values: 2.5 gives
// 00:02:30, and -1 gives 23:59:00 on the day before.
MyTime minute(double m)
{
    return MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00")) + MyDuration(m * 60.0, MyDuration::SECOND);
}

// Objects in straight flight: x = x0, y = 100 km a minute, z = 0, one line a minute over the
// object's span, so that every interpolated position is known in closed form.
QString orbitLines(double x0, int firstMinute, int lastMinute)
{
    // The linear interpolation asked for here is what makes the values between two lines exact.
    QString text = QStringLiteral("CCSDS_OEM_VERS = 2.0\nMETA_START\nOBJECT_NAME = OBJ\nTIME_SYSTEM = UTC\n"
                                  "INTERPOLATION = LINEAR\nMETA_STOP\n");
    // Both ends are included, so minutes 0 to 10 give eleven lines, the last one at 00:10:00 with
    // y = 1000. QTime wraps at midnight, so the minutes must stay within one day.
    for (int m = firstMinute; m <= lastMinute; ++m)
        text += QStringLiteral("2024-01-01T") + QTime(0, 0).addSecs(m * 60).toString(QStringLiteral("HH:mm:ss")) +
                QStringLiteral(" %1 %2 0\n").arg(x0).arg(100.0 * m);
    return text;
}

// Holds what a cluster needs around it. Members are built from top to bottom, so the factory
// exists before the project and the projection before the scene that takes its address.
struct ClusterMap
{
    Carto::Factory factory;
    // The factory hands over a plain pointer, and this one owns it.
    std::unique_ptr<CommonProject> project{factory.newProject()};
    Geometry::EquirectangularProjection projection;
    Geometry::SphericalCoordSystem coords{6378.0, 0.0, false};
    Graphics::WorldScene scene{&projection};
    Geometry::RootTransform root;
    Carto::Updater updater{Carto::SurfaceMode};
    QTemporaryDir dir;
    // Owned by this struct and deleted in the destructor, before the project and the scene go.
    Carto::Cluster* cluster = nullptr;

    ClusterMap()
    {
        // Both globals are set before a cluster exists and point at members, so they have to be
        // cleared before the struct dies.
        Geometry::setCurrentProjection(&projection);
        Geometry::setCurrentCoordSystem(&coords);
        root.setAsRoot();
        cluster = dynamic_cast<Carto::Cluster*>(factory.newCluster(project.get()));
        // The name shows up again in the import message and in each icon's label, such as "CL/b".
        cluster->setName(QStringLiteral("CL"));
        cluster->setParentTransform(&root);
    }
    ~ClusterMap()
    {
        // Clearing the scene deletes the items in it while the cluster still exists; the cluster
        // follows, and the global pointers come last.
        scene.clear();
        delete cluster;
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }
    // A copy would delete the cluster a second time and leave the global pointers on the members
    // of the first map.
    ClusterMap(const ClusterMap&) = delete;
    ClusterMap& operator=(const ClusterMap&) = delete;

    // Adds an object under the given name, with its orbit file in the temporary folder. A null
    // text writes no file but still adds the object, which is how missingOrbitFile() gets a path
    // that leads nowhere. An empty text that is not null would write an empty file.
    void add(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name + QStringLiteral(".oem"));
        if (!text.isNull()) {
            // The file is local to this block, so it is closed and its content flushed before the
            // orbit object learns the path.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
                qFatal("cannot write");
            file.write(text.toUtf8());
        }
        auto* orbit = new CommonFileCcsds(project.get());
        orbit->setFileInfo(QFileInfo(path));
        cluster->addObject(name, orbit);
    }
    //! Objects a, b, c with spans [0, 10], [0, 60] and [0, 60] minutes.
    void threeObjects()
    {
        // Only this span is short: from minute 10 on, "a" is outside its data while the other two
        // still move.
        add(QStringLiteral("a"), orbitLines(7000, 0, 10));
        add(QStringLiteral("b"), orbitLines(8000, 0, 60));
        add(QStringLiteral("c"), orbitLines(9000, 0, 60));
        cluster->init(&scene, &updater);
    }
    // With the three usual objects, index 0 is a, 1 is b and 2 is c.
    Graphics::IconItem* icon(int i) const { return cluster->getIcons().at(i); }
    // Joins the names of the icons that really show. An icon in a hidden group counts as
    // invisible, so a hidden group gives an empty text.
    QString visibleIcons() const
    {
        QString names;
        for (Graphics::IconItem* item : cluster->getIcons())
            if (item->isVisible())
                names += item->getText();
        return names;
    }
    // Uses the map's own coordinate system and not the current one, so the result stays the same
    // when a test swaps the global.
    QPointF sceneOf(const QVector3D& point) const
    {
        const Geometry::GeoPosition geo = coords.toGeographic(point);
        return projection.project(Geometry::GeoCoord(geo.latitude, geo.longitude));
    }
};

} // namespace

class TestCluster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initBuildsTheIcons();
    void visibilityRules_data();
    void visibilityRules();
    void interpolates();
    void releasesOutsideTheSpanAndReadsAgain();
    void tooltipAltitude_data();
    void tooltipAltitude();
    void missingOrbitFile();
    void orbitFileOfAnotherKind();
};

// After init() the three files are loaded, and the icons stand in a group that belongs to the
// scene and shares their z value.
void TestCluster::initBuildsTheIcons()
{
    ClusterMap map;
    MessageLog log;
    map.threeObjects();
    // The whole list is compared, so the import may report only this one line.
    QCOMPARE(log.messages(QtInfoMsg), QStringList{"Importing cluster ('CL') orbit data : 3 file(s) ..."});
    QCOMPARE(map.cluster->getIcons().size(), 3);
    QCOMPARE(map.cluster->getIconGroup()->scene(), &map.scene);
    QCOMPARE(map.cluster->getIconGroup()->zValue(), 114.0);
    QCOMPARE(map.icon(1)->getText(), QStringLiteral("b"));
    // The first data slot holds the cluster's name and the object's name, joined by a slash.
    QCOMPARE(map.icon(1)->data(0).toString(), QStringLiteral("CL/b"));
    QCOMPARE(map.icon(1)->zValue(), 114.0);
    QCOMPARE(map.cluster->getUpdateFlags(Carto::SurfaceMode), 1);
    for (const char* name : {"a", "b", "c"})
        QVERIFY(map.cluster->getObjects().value(QLatin1String(name))->isLoaded());
}

// Rows give one or two rules, applied in turn, then whether the group shows and which icons are
// switched on themselves. An empty second rule means that only the first is applied.
void TestCluster::visibilityRules_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("icons");
    // The group hides, yet the icons keep their own state, hence "abc" beside false.
    QTest::newRow("none hides the group only") << "none"
                                               << "" << false << "abc";
    QTest::newRow("none, then all except a, b") << "none"
                                                << "all except a, b" << true << "c";
    QTest::newRow("none except with blanks: trimmed") << "all"
                                                      << "none except  a ,b" << true << "ab";
    // Only the lower-case word switches the icons back on. "All" shows the group and leaves the
    // icons as the earlier rule set them, so c stays alone.
    QTest::newRow("All with a capital: group shown, icons kept") << "none except c"
                                                                 << "All" << true << "c";
    QTest::newRow("an unknown rule after none shows the group") << "none"
                                                                << "some" << true << "abc";
    // Splitting at the commas gives x, an empty name and b. Only b matches an object, which leaves
    // a and c.
    QTest::newRow("unknown and empty names are ignored") << "all"
                                                         << "all except x,,b" << true << "ac";
    QTest::newRow("all shows every icon again") << "none except a"
                                                << "all" << true << "abc";
    QTest::newRow("case matters in names") << "all"
                                           << "all except A" << true << "abc";
}

void TestCluster::visibilityRules()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, group);
    QFETCH(QString, icons);
    ClusterMap map;
    map.threeObjects();
    // Both rules go to the same cluster, because the second one's effect can depend on what the
    // first left behind.
    map.cluster->setVisibilityRule(first);
    if (!second.isEmpty())
        map.cluster->setVisibilityRule(second);
    QCOMPARE(map.cluster->getIconGroup()->isVisible(), group);
    // Each icon's own visibility, whether the group shows or not.
    QString shown;
    // isVisible() would report false for the icons of a hidden group; isVisibleTo() asks for the
    // state below the group only.
    for (Graphics::IconItem* item : map.cluster->getIcons())
        if (item->isVisibleTo(map.cluster->getIconGroup()))
            shown += item->getText();
    QCOMPARE(shown, icons);
}

// Minute 2.5 lies between the lines for y = 200 and y = 300, so the objects must stand at y = 250.
void TestCluster::interpolates()
{
    ClusterMap map;
    map.threeObjects();
    map.cluster->updateGeometry(minute(2.5));
    const QVector3D a(7000.0f, 250.0f, 0.0f);
    QVERIFY(QLineF(map.icon(0)->pos(), map.sceneOf(a)).length() < 1e-9);
    // The second data slot holds the distance from the centre in km, here about 7004.46.
    QCOMPARE(map.icon(0)->data(1).toFloat(), a.length());
    QVERIFY(QLineF(map.icon(2)->pos(), map.sceneOf(QVector3D(9000.0f, 250.0f, 0.0f))).length() < 1e-9);
}

// Follows "a", whose data end at minute 10. At minute 20 the data are released, but the icon stays
// visible at its last place; at minute 8 they are read again and the icon moves on to y = 800.
void TestCluster::releasesOutsideTheSpanAndReadsAgain()
{
    ClusterMap map;
    map.threeObjects();
    CommonFileCcsds* a = map.cluster->getObjects().value(QStringLiteral("a"));
    map.cluster->updateGeometry(minute(5));
    const QPointF last = map.icon(0)->pos();
    map.cluster->updateGeometry(minute(20));
    QVERIFY(!a->isLoaded());
    QCOMPARE(map.icon(0)->pos(), last);
    QVERIFY(map.icon(0)->isVisible());
    // The others still move.
    QVERIFY(QLineF(map.icon(1)->pos(), map.sceneOf(QVector3D(8000.0f, 2000.0f, 0.0f))).length() < 1e-9);
    map.cluster->updateGeometry(minute(8));
    QVERIFY(a->isLoaded());
    QVERIFY(QLineF(map.icon(0)->pos(), map.sceneOf(QVector3D(7000.0f, 800.0f, 0.0f))).length() < 1e-9);
    // Before the span as well.
    map.cluster->updateGeometry(minute(-1));
    QVERIFY(!a->isLoaded());
}

// The altitude is the distance from the centre less the radius: 7004.46 - 6378 gives 626.46, and
// with a radius of 1737.4 it is 5267.06.
void TestCluster::tooltipAltitude_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QString>("altitude");
    // |(7000, 250, 0)| = 7004.462863 km.
    QTest::newRow("earth radius") << 6378.0 << "626.46";
    QTest::newRow("another body's radius") << 1737.4 << "5267.06";
}

// Swaps the coordinate system after the update and before the tooltip is asked for. The altitude
// must follow the radius in force at the request, with no further update of the geometry.
void TestCluster::tooltipAltitude()
{
    QFETCH(double, radius);
    QFETCH(QString, altitude);
    ClusterMap map;
    map.threeObjects();
    map.cluster->updateGeometry(minute(2.5));
    Geometry::SphericalCoordSystem other(radius, 0.0, false);
    Geometry::setCurrentCoordSystem(&other);
    // Calls the icon's signal by name, which stands in for the mouse resting on it.
    QMetaObject::invokeMethod(map.icon(0), "sigUpdateTooltipRequested");
    const Geometry::GeoCoord geo = map.projection.unproject(map.icon(0)->pos());
    // The tooltip hangs on a child of the icon and not on the icon itself, so the children are
    // searched for it.
    QString tip;
    for (QGraphicsItem* child : map.icon(0)->childItems())
        if (!child->toolTip().isEmpty())
            tip = child->toolTip();
    QCOMPARE(tip, QStringLiteral("<pre><center><b><font color=\"green\">a</font></b><center><i>(WUX approximate "
                                 "coordinates)</i><br>Latitude  : <b>%1°</b><br>Longitude : <b>%2°</b><br>Altitude  : "
                                 "<b>%3</b> km</pre>")
                      .arg(QString::number(geo.x(), 'f', 4), QString::number(geo.y(), 'f', 4), altitude));
    // The local system dies before the map does, so the global must point back at the map's own by
    // then.
    Geometry::setCurrentCoordSystem(&map.coords);
}

// An object without a file gets one warning and a hidden icon, while the others carry on.
void TestCluster::missingOrbitFile()
{
    ClusterMap map;
    MessageLog log;
    map.add(QStringLiteral("a"), orbitLines(7000, 0, 10));
    map.add(QStringLiteral("b"), QString()); // never written
    map.add(QStringLiteral("c"), orbitLines(9000, 0, 60));
    map.cluster->init(&map.scene, &map.updater);
    QCOMPARE(log.warnings().size(), 1);
    QVERIFY2(log.warnings().first().contains(QStringLiteral("b.oem")), qPrintable(log.warnings().first()));
    QVERIFY(!map.icon(1)->isVisible());
    // Neither further passes nor the rule "all" may bring the icon back or repeat the warning.
    map.cluster->updateGeometry(minute(5));
    map.cluster->updateGeometry(minute(6));
    map.cluster->setVisibilityRule(QStringLiteral("all"));
    QCOMPARE(map.visibleIcons(), QStringLiteral("ac"));
    QCOMPARE(log.warnings().size(), 1);
    QVERIFY(QLineF(map.icon(2)->pos(), map.sceneOf(QVector3D(9000.0f, 600.0f, 0.0f))).length() < 1e-9);

    // A file that goes missing while its data are released is reported when a pass reads it again.
    QFile::remove(map.dir.filePath(QStringLiteral("c.oem")));
    // Minute 70 lies past the end of c at minute 60, so its data are released. Minute 7 needs them
    // again, finds no file, gives the second warning and hides the icon.
    map.cluster->updateGeometry(minute(70));
    map.cluster->updateGeometry(minute(7));
    QCOMPARE(log.warnings().size(), 2);
    QVERIFY(!map.icon(2)->isVisible());
    // A failed second reading is not tried and reported again on the next pass, and "a" still
    // moves.
    map.cluster->updateGeometry(minute(8));
    QCOMPARE(log.warnings().size(), 2);
    QVERIFY(QLineF(map.icon(0)->pos(), map.sceneOf(QVector3D(7000.0f, 800.0f, 0.0f))).length() < 1e-9);
}

void TestCluster::orbitFileOfAnotherKind()
{
    // An event file has times and texts: its objects would land on no place at all.
    ClusterMap map;
    MessageLog log;
    map.add(QStringLiteral("a"), orbitLines(7000, 0, 10));
    map.add(QStringLiteral("b"), QStringLiteral("WUX_EVENT_VERS = 1.0\n2024-01-01T00:05:00 AOS x\n"
                                                "2024-01-01T00:06:00 LOS y\n"));
    map.cluster->init(&map.scene, &map.updater);
    QCOMPARE(log.warnings(), QStringList{map.dir.filePath(QStringLiteral("b.oem")) + " is not an orbit file"});
    map.cluster->setVisibilityRule(QStringLiteral("all"));
    // Minute 5.5 lies between the two events, inside the file's time span, so the icon is not
    // hidden merely because the time is out of range.
    map.cluster->updateGeometry(minute(5.5));
    QCOMPARE(map.visibleIcons(), QStringLiteral("a"));
    // The icon was never moved from its initial position.
    QCOMPARE(map.icon(1)->pos(), QPointF());
    QCOMPARE(log.warnings().size(), 1);
}

QTEST_MAIN(TestCluster)
#include "tst_Cluster.moc"
