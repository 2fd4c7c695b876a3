/*
 * Checks how points of interest read from a text file become icons with labels and tool tips on a
 * map, when those are shown, and what happens without a file, a body or a view from above the
 * point. Most tests build a PoiMap, which writes the file, attaches the POI to the Earth and
 * starts the Earth; after that points() holds the icons. The tests then drive the POI through
 * setVisibility(), the body's switches() and the updater, and read the result from the icon and
 * its child items. The current projection and coordinate system outlive a single test, so
 * cleanup() resets them each time.
 */
#include "Carto/Entities/POI.h"

#include "Carto/Entities/Body.h"
#include "Geometry/ProcessValues.h"
#include "Graphics/IconItem.h"

#include "GeometryFakes.h"
#include "MessageLog.h"
#include "SurfaceEntities.h"

#include <CommonFileCcsds.h>
#include <CommonIcon.h>

#include <QtTest>

using namespace Orbiscan;
using namespace SurfaceEntities;
using Carto::POI;

namespace {

// Same unit as the positions and the Moon's radius given below: the eye at 40000 in horizon() is
// about 6.3 of these radii from the centre.
const double earthRadius = 6378.137;

// The tool tip hangs on the image child, told from the label by its item type. Without such a
// child the result is empty, so names() fails on the comparison.
QString imageToolTip(const Graphics::IconItem* item)
{
    for (QGraphicsItem* child : item->childItems())
        if (child->type() == QGraphicsItem::UserType + 6)
            return child->toolTip();
    return QString();
}

// Takes the first child that is not the image as the label. isVisibleTo(item) stops at the icon,
// so the icon's own hidden state does not count: false means that the label itself was switched
// off, not merely that it is hidden along with its icon.
bool labelVisible(const Graphics::IconItem* item)
{
    for (QGraphicsItem* child : item->childItems())
        if (child->type() != QGraphicsItem::UserType + 6)
            return child->isVisibleTo(item);
    return false;
}

// A surface map of the Earth with one POI of the given file.
struct PoiMap
{
    Map map{Carto::SurfaceMode};
    // Built from map, so it must stay declared after it.
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    POI* poi = nullptr;

    // Each line reads latitude, longitude, name. The POI has to be attached before the body is
    // started, because no test using this struct initialises the POI itself.
    PoiMap(const QString& name, const QStringList& lines)
    {
        const QString path = map.files.write(QStringLiteral("poi.txt"), QStringLiteral("POI"), lines);
        poi = dynamic_cast<POI*>(map.builder.addPOI(name, earth, path));
        earth->setReferenceMode(Carto::SurfaceMode);
        map.start(earth);
    }
};

} // namespace

class TestPOI : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void names_data();
    void names();
    void failedLoad_data();
    void failedLoad();
    void withoutBody();
    void switches_data();
    void switches();
    void hiddenIconsAreNotProjected();
    void horizon_data();
    void horizon();
    void zenith();
    void iconColour();
};

void TestPOI::init()
{
    // Digits after the decimal point in the tool tips: 43.6 is expected as 43.6000. Set before
    // every test, so the expected texts don't depend on an earlier value.
    Orbiscan::geographicPrecision = 4;
}

// Runs after the test's Map is destroyed, also when the test failed, so that no current pointer is
// left to an object of that Map.
void TestPOI::cleanup()
{
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void TestPOI::names_data()
{
    QTest::addColumn<QString>("poiName");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("latitude");
    QTest::newRow("Sites, Home") << "Sites"
                                 << "43.6 20 Home"
                                 << "Home"
                                 << "Sites : Home"
                                 << "43.6000";
    // An empty point name also drops the " : " from the title.
    QTest::newRow("empty point name") << "Sites"
                                      << "10 20 \"\""
                                      << ""
                                      << "Sites"
                                      << "10.0000";
    // The label keeps only the part after the bar, the tool tip the whole point name.
    QTest::newRow("point A|B") << "Sites"
                               << "10 20 \"A|B\""
                               << "B"
                               << "Sites : A|B"
                               << "10.0000";
    // In the POI's own name the part before the bar is dropped even in the tool tip.
    QTest::newRow("POI name with |") << "Europe|Sites"
                                     << "10 20 Home"
                                     << "Home"
                                     << "Sites : Home"
                                     << "10.0000";
    // Names must not be taken for placeholders. Filling "%1 : %2" one argument at a time would put
    // "%1" in first and then replace it again, giving "%2 : %2".
    QTest::newRow("%1 in names stays") << "%1"
                                       << "10 20 %2"
                                       << "%2"
                                       << "%1 : %2"
                                       << "10.0000";
    // The tool tip is rich text, so names are escaped there, while the label shows them as they
    // are.
    QTest::newRow("<b> in names is text") << "<b>"
                                          << "-5.25 20 \"<i>\""
                                          << "<i>"
                                          << "&lt;b&gt; : &lt;i&gt;"
                                          << "-5.2500";
}

void TestPOI::names()
{
    QFETCH(QString, poiName);
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(QString, title);
    QFETCH(QString, latitude);
    PoiMap m(poiName, {line});
    QCOMPARE(m.poi->points().size(), 1);
    const Graphics::IconItem* item = m.poi->points().first().item;
    QVERIFY(item);
    QCOMPARE(item->getText(), label);
    // Above the planetographic grid, whose curves have 104.
    QCOMPARE(item->zValue(), 106.0);
    QVERIFY(!item->isVisible());
    // Both values go into one arg() call, which replaces them in a single pass; chained calls
    // would alter a title such as "%1 : %2".
    QCOMPARE(imageToolTip(item), QStringLiteral("<pre><center><b><font color=\"blue\">%1</font></b></center>Latitude  "
                                                ": <b>%2°</b><br>Longitude : <b>20.0000°</b></pre>")
                                     .arg(title, latitude));
    QVERIFY(item->scene() == m.map.scene.get());
    QVERIFY(m.map.updater->isRegistered(m.poi));
}

void TestPOI::failedLoad_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::newRow("unreadable file") << true;
    QTest::newRow("no data file") << false;
}

void TestPOI::failedLoad()
{
    QFETCH(bool, withFile);
    MessageLog log;
    Map map(Carto::SurfaceMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    auto* poi = dynamic_cast<POI*>(map.builder.addPOI(QStringLiteral("Sites"), earth, map.files.missing()));
    QString reason;
    if (withFile) {
        // Loads the file here first to learn the exception's text, which the warning logged by the
        // start below must repeat.
        try {
            poi->getDataFile()->loadData();
        } catch (const MyException& e) {
            reason = e.getText();
        }
        QVERIFY(!reason.isEmpty());
    } else {
        poi->setDataFile(nullptr);
        reason = QStringLiteral("no data file");
    }
    earth->setReferenceMode(Carto::SurfaceMode);
    map.start(earth);

    // Compares the whole list, so a second warning for the same failure fails the test too.
    QCOMPARE(log.warnings(),
             QStringList(QStringLiteral("Error: Cannot load points of interest from file (%1)").arg(reason)));
    QVERIFY(poi->isDisabled());
    QVERIFY(!map.updater->isRegistered(poi));
    QCOMPARE(int(poi->getUpdateTrigger(Carto::SkyMode)), 0);
    QCOMPARE(poi->getUpdateFlags(Carto::SkyMode), 0);
    QVERIFY(poi->points().isEmpty());
    // Every later call is harmless.
    poi->setVisibility(0, true, true);
    poi->setIconColor(Qt::red);
    poi->updateGraphics(MyTime());
    poi->setParentTransform(nullptr);
}

// Made by the factory directly, as the builder's addPOI() takes a body. Nothing else holds this
// POI, hence the unique_ptr.
void TestPOI::withoutBody()
{
    Map map(Carto::SurfaceMode);
    std::unique_ptr<CommonPOI> alone(map.factory.newPOI(map.builder.project()));
    auto* poi = dynamic_cast<POI*>(alone.get());
    QVERIFY(poi);
    QCOMPARE(thrownText([&] { poi->init(map.scene.get(), map.updater.get()); }),
             QStringLiteral("POI is not attached to any body."));
    QCOMPARE(thrownText([&] { poi->getUpdateTrigger(Carto::SurfaceMode); }),
             QStringLiteral("POI is not attached to any body."));
}

void TestPOI::switches_data()
{
    QTest::addColumn<QList<int>>("calls"); // kind, enabled, bodyEnabled (0 or 1), ...
    QTest::addColumn<bool>("allPois");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("label");
    QTest::newRow("hidden at first") << QList<int>() << true << false << false;
    QTest::newRow("kind 0 on with the body on") << QList<int>{0, 1, 1} << true << true << false;
    QTest::newRow("kind 0 on with the body off") << QList<int>{0, 1, 0} << false << false << false;
    QTest::newRow("kind 1 on") << QList<int>{0, 1, 1, 1, 1, 1} << true << true << true;
    QTest::newRow("kind 2 needs the own switch") << QList<int>{2, 1, 1} << true << false << false;
    // The first call turns the POI's own switch on while the body is off; the second brings only
    // the body's state, and the icon appears.
    QTest::newRow("kind 2 after kind 0") << QList<int>{0, 1, 0, 2, 1, 1} << true << true << false;
    QTest::newRow("kind 3 turns the own label switch on") << QList<int>{0, 1, 1, 3, 1, 1} << true << true << true;
    // The label switch is on, but the last call says the body's labels are off, and that wins
    // although poiLabels is true.
    QTest::newRow("kind 3 off then kind 1 on with the body off")
        << QList<int>{0, 1, 1, 3, 1, 0, 1, 1, 0} << true << true << false;
    QTest::newRow("other kinds act as kind 0") << QList<int>{9, 1, 1} << true << true << false;
}

void TestPOI::switches()
{
    QFETCH(QList<int>, calls);
    QFETCH(bool, allPois);
    QFETCH(bool, icon);
    QFETCH(bool, label);
    PoiMap m(QStringLiteral("Sites"), {QStringLiteral("10 20 Home")});
    // Setting these fields updates no icon by itself: in the row without calls everything stays
    // hidden.
    m.earth->switches().pois = allPois;
    m.earth->switches().poiLabels = true;
    // Takes the calls in threes; an empty list makes none.
    for (int i = 0; i + 2 < calls.size(); i += 3)
        m.poi->setVisibility(calls[i], calls[i + 1] != 0, calls[i + 2] != 0);
    const Graphics::IconItem* item = m.poi->points().first().item;
    QCOMPARE(item->isVisible(), icon);
    QCOMPARE(labelVisible(item), label);
}

void TestPOI::hiddenIconsAreNotProjected()
{
    PoiMap m(QStringLiteral("Sites"), {QStringLiteral("10 20 Home")});
    Graphics::IconItem* item = m.poi->points().first().item;
    m.map.updater->updateOnProjectionChanged(at("2024-01-01T12:00:00"));
    // The pass skipped the hidden icon, which still has an item's default position.
    QCOMPARE(item->pos(), QPointF());
    m.earth->switches().pois = true;
    m.poi->setVisibility(0, true, true);
    // No graphics pass runs in between, so setVisibility() itself must place the icon it shows.
    const QPointF expected = m.map.projection->project(Geometry::GeoCoord(10.0, 20.0));
    QVERIFY2((item->pos() - expected).manhattanLength() < 1e-6,
             qPrintable(QStringLiteral("%1 %2").arg(item->pos().x()).arg(item->pos().y())));
    QCOMPARE(int(m.poi->getUpdateTrigger(Carto::SurfaceMode)), 0);
}

void TestPOI::horizon_data()
{
    QTest::addColumn<int>("labelKind"); // the switch that turns the labels on; -1: none
    QTest::newRow("icons alone") << -1;
    QTest::newRow("labels through the POI's switch (kind 1)") << 1;
    QTest::newRow("labels through the body's switch (kind 3)") << 3;
}

void TestPOI::horizon()
{
    // Whichever switch turns the labels on, a place behind the horizon keeps its label hidden
    // with its icon.
    QFETCH(int, labelKind);
    const bool labels = labelKind >= 0;
    PoiMap m(QStringLiteral("Sites"), {QStringLiteral("0 0 Near"), QStringLiteral("0 180 Far")});
    GeometryFakes::Frame eye;
    // The eye turns with the Earth, so its x axis keeps passing through latitude 0, longitude 0.
    eye.setParentTransform(m.earth->getRotation());
    // From here the horizon lies acos(6378.137 / 40000), about 81 degrees, from the point below
    // the eye: Near at 0 degrees is in sight, Far at 180 is not.
    eye.setPosition(QVector3D(40000.0f, 0.0f, 0.0f));
    m.poi->setObserver(&eye);
    m.earth->switches().pois = true;
    m.poi->setVisibility(0, true, true);
    if (labels) {
        m.earth->switches().poiLabels = true;
        m.poi->setVisibility(labelKind, true, true);
    }
    // Points keep the order of the file's lines.
    const Graphics::IconItem* near = m.poi->points().at(0).item;
    const Graphics::IconItem* far = m.poi->points().at(1).item;
    QVERIFY(near->isVisible());
    QVERIFY(!far->isVisible());
    QCOMPARE(labelVisible(near), labels);
    QVERIFY(!labelVisible(far));

    // Round the other side: the graphics pass turns them over, labels with their icons.
    eye.setPosition(QVector3D(-40000.0f, 0.0f, 0.0f));
    m.map.updater->updateOnProjectionChanged(at("2024-01-01T12:00:00"));
    QVERIFY(!near->isVisible());
    QVERIFY(far->isVisible());
    QVERIFY(!labelVisible(near));
    QCOMPARE(labelVisible(far), labels);
}

// With the reference station on the Earth, the Earth's own points get no icons, while the Moon's
// do, from the same file.
void TestPOI::zenith()
{
    Map map(Carto::ZenithMode);
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    Carto::Body* moon = map.body(QStringLiteral("Moon"), 1737.4, QVector3D(0.0f, 0.0f, 384400.0f));
    const QString path = map.files.write(QStringLiteral("poi.txt"), QStringLiteral("POI"), {QStringLiteral("0 0 A")});
    Carto::GroundStation* reference = map.station(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0);
    auto* underfoot = dynamic_cast<POI*>(map.builder.addPOI(QStringLiteral("Sites"), earth, path));
    auto* lunar = dynamic_cast<POI*>(map.builder.addPOI(QStringLiteral("Craters"), moon, path));
    map.start(earth, reference);
    map.start(moon);
    QVERIFY(underfoot->points().isEmpty());
    QVERIFY(!map.updater->isRegistered(underfoot));
    // Having nothing to draw is no error here, unlike the failed load, which disables the POI.
    QVERIFY(!underfoot->isDisabled());
    QCOMPARE(lunar->points().size(), 1);
    QVERIFY(map.updater->isRegistered(lunar));
}

void TestPOI::iconColour()
{
    PoiMap m(QStringLiteral("Sites"), {QStringLiteral("10 20 A"), QStringLiteral("30 40 B")});
    // A copy taken before the change; one image serves for both points because they share the
    // POI's icon.
    const QImage before = m.poi->points().first().item->getPixmap().toImage();
    m.poi->setIconColor(QColor(Qt::red));
    QCOMPARE(m.poi->getIcon()->getNiceColor(), QColor(Qt::red));
    for (const POI::Point& point : m.poi->points()) {
        QCOMPARE(point.item->getTextColor(), QColor(Qt::red));
        QVERIFY(point.item->getPixmap().toImage() != before);
        // Images of different formats never compare equal, so the icon's image is converted to the
        // pixmap's format first.
        QCOMPARE(point.item->getPixmap().toImage(),
                 m.poi->getIcon()->getImage(QSize(-1, -1)).convertToFormat(point.item->getPixmap().toImage().format()));
    }
}

// Creates the application object that pixmaps and scenes need. The moc include must follow, as the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPOI)
#include "tst_POI.moc"
