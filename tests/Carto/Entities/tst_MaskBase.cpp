// The three kinds of masks: loading, switches, triggers, drawing, and a broken file in the
// zenith view's start-up.
#include "Carto/Entities/MaskBase.h"

#include "Carto/Entities/MaskLine.h"
#include "Carto/Entities/MaskPoint.h"
#include "Carto/Entities/MaskSurface.h"
#include "Carto/Entities/ShapeMask.h"
#include "Graphics/IconItem.h"
#include "Graphics/ShapeItem.h"

#include "RenderCheck.h"
#include "SurfaceEntities.h"

#include <CommonFileCcsds.h>
#include <CommonIcon.h>

#include <QtTest>

#include <cmath>

using namespace Orbiscan;
using namespace SurfaceEntities;

using Pieces = QVector<QVector<QPointF>>;
// Lets QtTest carry the pieces as a data column. In these points x is the latitude and y the
// longitude, as in the file.
Q_DECLARE_METATYPE(Pieces)

namespace {

const double earthRadius = 6378.137;

// The zenith view of a reference station with one sensor, its masks from the files given.
struct Sky
{
    // The order counts, since the later members are built from the earlier ones through their
    // default initialisers.
    Map map{Carto::ZenithMode};
    Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
    Carto::GroundStation* reference = map.station(QStringLiteral("Kourou"), earth, 5.2, -52.8, 10.0);
    Carto::GroundStation* other = map.station(QStringLiteral("Toulouse"), earth, 43.6, 1.4, 150.0);
    FakeSensor* sensor = Map::mainSensor(reference);

    // Writes the lines to a data file and adds a surface mask that reads it, on the reference's
    // main sensor unless another is given. Masks have to be added before start(), which is what
    // initialises them.
    Carto::MaskSurface* surface(const QStringList& lines, CommonSensor* on = nullptr)
    {
        const QString path = map.files.write(QStringLiteral("surface.txt"), QStringLiteral("MASK"), lines,
                                             QStringLiteral("Horizon mask"));
        return dynamic_cast<Carto::MaskSurface*>(
            map.builder.addMaskSurface(QStringLiteral("Masks|Hills"), on ? on : sensor, path));
    }
    void start() { map.start(earth, reference); }
};

QList<QPolygonF> polygonsOf(const Graphics::ShapeItem* item)
{
    return item->getPolygons();
}

} // namespace

class TestMaskBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void loader_data();
    void loader();
    void withoutFile_data();
    void withoutFile();
    void triggersAndFlags_data();
    void triggersAndFlags();
    void activeBelowTheReferenceOnly();
    void surfaceItems();
    void sensorSwitchesOff();
    void switchesAndRefresh();
    void pointsLikePointsOfInterest();
    void fillRendered();
    void brokenFileAtStartUp();
};

// The projection and coordinate system belong to maps that are gone by now, so the globals must
// not keep pointing at them.
void TestMaskBase::cleanup()
{
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

// A line with both coordinates at 180 separates two pieces, so n breaks give n + 1 pieces, empty
// ones included. Values slightly out of range are clamped and larger excesses are refused, with
// the data line counted from 1 in the message.
void TestMaskBase::loader_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<QString>("error"); // after "<file>, data line "
    QTest::newRow("two pieces of three") << QStringList{"10 20",  "10 30",  "20 30", "180 180",
                                                        "-10 20", "-10 30", "-20 30"}
                                         << Pieces{{{10, 20}, {10, 30}, {20, 30}}, {{-10, 20}, {-10, 30}, {-20, 30}}}
                                         << QString();
    // For latitudes an excess of 0.00005 is clamped, while the rows below refuse 0.0001.
    // Longitudes still accept 180.0001.
    QTest::newRow("90.00005 is clamped") << QStringList{"90.00005 0"} << Pieces{{{90, 0}}} << QString();
    QTest::newRow("-90.00005 is clamped") << QStringList{"-90.00005 0"} << Pieces{{{-90, 0}}} << QString();
    QTest::newRow("(0, 180.0001) is clamped") << QStringList{"0 180.0001"} << Pieces{{{0, 180}}} << QString();
    QTest::newRow("(0, -180.0001) is clamped") << QStringList{"0 -180.0001"} << Pieces{{{0, -180}}} << QString();
    // Breaks are matched with a tolerance, here 0.00000001 off, and not by exact equality.
    QTest::newRow("break 179.99999999") << QStringList{"1 2", "179.99999999 179.99999999", "3 4"}
                                        << Pieces{{{1, 2}}, {{3, 4}}} << QString();
    // Three breaks give four pieces: an empty one before the first break, the point (1, 2), an
    // empty one between the double break and an empty one after it.
    QTest::newRow("leading and double breaks leave empty pieces")
        << QStringList{"180 180", "1 2", "180 180", "180 180"} << Pieces{{}, {{1, 2}}, {}, {}} << QString();
    QTest::newRow("no data lines") << QStringList{} << Pieces{{}} << QString();
    QTest::newRow("90.0002 is refused") << QStringList{"1 2", "90.0002 0"} << Pieces{}
                                        << "2: Invalid latitude/longitude coordinates (90.0002,0)";
    QTest::newRow("(90.0001, 0) is refused")
        << QStringList{"90.0001 0"} << Pieces{} << "1: Invalid latitude/longitude coordinates (90.0001,0)";
    // A break needs both values at 180. With longitude 10 the line is read as a point, and
    // latitude 180 is out of range.
    QTest::newRow("(180, 10) is no break")
        << QStringList{"1 2", "3 4", "180 10"} << Pieces{} << "3: Invalid latitude/longitude coordinates (180,10)";
    QTest::newRow("(0, 181) is refused") << QStringList{"0 181"} << Pieces{}
                                         << "1: Invalid latitude/longitude coordinates (0,181)";
}

// Calls the shared reader directly, without starting the map, for a surface and a line, since both
// kinds must accept and refuse the same files.
void TestMaskBase::loader()
{
    QFETCH(QStringList, lines);
    QFETCH(Pieces, pieces);
    QFETCH(QString, error);
    for (const char* kind : {"surface", "line"}) {
        Map map(Carto::ZenithMode);
        Carto::Body* earth = map.body(QStringLiteral("Earth"), earthRadius);
        Carto::GroundStation* station = map.station(QStringLiteral("S"), earth, 0.0, 0.0, 0.0);
        const QString path =
            map.files.write(QStringLiteral("mask.txt"), QStringLiteral("MASK"), lines, QStringLiteral("A comment"));
        CommonMaskObject* mask = nullptr;
        const char* word = nullptr;
        if (QByteArray(kind) == "surface") {
            mask = map.builder.addMaskSurface(QStringLiteral("M"), station->getMainSensor(), path);
            word = "MaskSurface";
        } else {
            mask = map.builder.addMaskLine(QStringLiteral("M"), station->getMainSensor(), path);
            word = "MaskLine";
        }
        QString comment;
        Pieces got;
        const QString thrown = thrownText([&] { got = Carto::ShapeMask::readPieces(mask, word, &comment); });
        if (error.isEmpty()) {
            QVERIFY2(thrown.isEmpty(), qPrintable(thrown));
            QCOMPARE(got, pieces);
            QCOMPARE(comment, QStringLiteral("A comment"));
        } else {
            // The message names the file and the data line, so a user can find the faulty entry.
            QCOMPARE(thrown, QStringLiteral("%1, data line %2").arg(QFileInfo(path).filePath(), error));
        }
        // The reader must release the file's data when it is done, and also when it leaves by an
        // exception.
        QVERIFY(!mask->getDataFile()->isLoaded());
    }
}

void TestMaskBase::withoutFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("surface") << "surface"
                             << "Invalid coordinates files in MaskSurface \"Masks|%1\"";
    QTest::newRow("line") << "line"
                          << "Invalid coordinates files in MaskLine \"Masks|%1\"";
    // A point mask without a file is no error: it starts, is registered and has no items, whereas
    // the two shape kinds throw and stay unregistered.
    QTest::newRow("point") << "point"
                           << "";
}

void TestMaskBase::withoutFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    Sky sky;
    // The %1 in the name must appear literally in the error text; a message built by chained
    // QString::arg() calls could replace it.
    const QString name = QStringLiteral("Masks|%1");
    CommonMaskObject* mask = nullptr;
    if (kind == QLatin1String("surface"))
        mask = sky.map.builder.addMaskSurface(name, sky.sensor, QString());
    else if (kind == QLatin1String("line"))
        mask = sky.map.builder.addMaskLine(name, sky.sensor, QString());
    else
        mask = sky.map.builder.addMaskPoint(name, sky.sensor, QString());
    QCOMPARE(thrownText([&] { sky.start(); }), error);
    auto* updatable = dynamic_cast<Carto::Updatable*>(mask);
    QCOMPARE(sky.map.updater->isRegistered(updatable), error.isEmpty());
    if (auto* point = dynamic_cast<Carto::MaskPoint*>(mask))
        QVERIFY(point->items().isEmpty());
}

// Modes are numbered as the row names say. The shapeFlags column is compared for point masks too;
// the trigger differs by kind, as surfaces and lines expect 1 in each mode and points follow their
// own column.
void TestMaskBase::triggersAndFlags_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("shapeFlags");
    QTest::addColumn<int>("pointTrigger");
    QTest::newRow("surface view") << 0 << 0 << 0;
    QTest::newRow("sensor view") << 1 << 2 << 1;
    QTest::newRow("sky view") << 2 << 0 << 0;
    QTest::newRow("nadir view") << 3 << 0 << 0;
    QTest::newRow("zenith view") << 4 << 2 << 1;
}

void TestMaskBase::triggersAndFlags()
{
    QFETCH(int, mode);
    QFETCH(int, shapeFlags);
    QFETCH(int, pointTrigger);
    const auto m = static_cast<Carto::UpdatableMode>(mode);
    Carto::Factory factory;
    std::unique_ptr<CommonProject> project(factory.newProject());
    std::unique_ptr<CommonMaskSurface> surface(factory.newMaskSurface(project.get()));
    std::unique_ptr<CommonMaskLine> line(factory.newMaskLine(project.get()));
    std::unique_ptr<CommonMaskPoint> point(factory.newMaskPoint(project.get()));
    // The list type is spelled out because the three pointers have different types, from which a
    // plain braced list could not be deduced.
    for (CommonMaskObject* mask : std::initializer_list<CommonMaskObject*>{surface.get(), line.get(), point.get()}) {
        auto* updatable = dynamic_cast<Carto::Updatable*>(mask);
        QVERIFY(updatable);
        QCOMPARE(updatable->getUpdateFlags(m), shapeFlags);
        const int trigger = mask == point.get() ? pointTrigger : 1;
        QCOMPARE(int(updatable->getUpdateTrigger(m)), trigger);
    }
}

void TestMaskBase::activeBelowTheReferenceOnly()
{
    Sky sky;
    Carto::MaskSurface* mine = sky.surface({"10 20", "10 30", "20 30"});
    // Same lines as the first mask but on the neighbour's sensor, so the sensor is what tells the
    // two apart.
    Carto::MaskSurface* theirs = sky.surface({"10 20", "10 30", "20 30"}, sky.other->getMainSensor());
    sky.start();
    QVERIFY(sky.map.updater->isRegistered(mine));
    QVERIFY(!sky.map.updater->isRegistered(theirs));
    // The other station's sensor is never initialised in the zenith view: its masks stay inert
    // even when asked directly.
    theirs->init(sky.map.scene.get(), sky.map.updater.get());
    QVERIFY(!sky.map.updater->isRegistered(theirs));
    // The inert mask must not even read its file, which shows that init() returns before any
    // loading.
    QVERIFY(!theirs->getDataFile()->isLoaded());
    // The mask hangs below its sensor's rotation, so its directions are read in the sensor's axes.
    QCOMPARE(mine->getParentTransform(), static_cast<Geometry::Transform*>(sky.sensor->getRotation()));
}

// Each piece of the file becomes an item of its own, so one break gives two. Items start hidden,
// the label is the part of the name after the bar, and the tooltip has the full name and the
// file's comment. The text takes the fill colour, not the outline's.
void TestMaskBase::surfaceItems()
{
    Sky sky;
    Carto::MaskSurface* mask = sky.surface({"10 20", "10 30", "20 30", "180 180", "-10 20", "-10 30", "-20 30"});
    mask->setFillColor(QColor(0, 128, 0));
    mask->setFillOpacity(40);
    mask->setOutlineColor(Qt::yellow);
    mask->setOutlineThickness(3.0f);
    sky.start();
    // The scene holds other items as well; shapes without a parent are the ones that stand for
    // mask pieces.
    QList<Graphics::ShapeItem*> items;
    for (QGraphicsItem* item : sky.map.scene->items())
        if (auto* shape = dynamic_cast<Graphics::ShapeItem*>(item); shape && shape->parentItem() == nullptr)
            items << shape;
    QCOMPARE(items.size(), 2);
    for (Graphics::ShapeItem* item : items) {
        QVERIFY(!item->isVisible());
        QCOMPARE(item->zValue(), 105.0);
        QCOMPARE(item->getText(), QStringLiteral("Hills"));
        QCOMPARE(item->getFillColor(), QColor(0, 128, 0));
        QCOMPARE(item->getTextColor(), QColor(0, 128, 0));
        QCOMPARE(item->getLineColor(), QColor(Qt::yellow));
        QCOMPARE(item->toolTip(), QStringLiteral("<pre><center><b><font color=\"green\">Masks|Hills</font></b>"
                                                 "</center>Horizon mask</pre>"));
    }
}

// The sensor's switches override the mask's. Turning kind 0 on while the sensor hides its masks is
// remembered but shows nothing; kind 1 turned on while the texts are off reads back as off.
void TestMaskBase::sensorSwitchesOff()
{
    Sky sky;
    Carto::MaskSurface* mask = sky.surface({"10 20", "10 30", "20 30"});
    sky.start();
    sky.sensor->masksVisible = false;
    sky.sensor->maskTextsVisible = false;
    Graphics::ShapeItem* item = nullptr;
    for (QGraphicsItem* i : sky.map.scene->items())
        if (auto* shape = dynamic_cast<Graphics::ShapeItem*>(i); shape && !shape->parentItem())
            item = shape;
    QVERIFY(item);

    mask->setVisibility(0, true);
    mask->setVisibility(1, true);
    QVERIFY(mask->getVisibility(0));
    QVERIFY(!mask->getVisibility(1));
    QVERIFY(!mask->isShown());
    QVERIFY(!item->isVisible());
    // A pass over a hidden mask must leave its items without polygons.
    sky.map.updater->update(at("2024-01-01T12:00:00"));
    QVERIFY(polygonsOf(item).isEmpty());

    // The sensor's switches on again, re-applied as the sensor does it.
    sky.sensor->masksVisible = true;
    sky.sensor->maskTextsVisible = true;
    // Writing the stored values back makes the mask look at the sensor's switches again. Kind 0
    // was remembered as on, so the item appears and gets its polygon without another pass.
    mask->setVisibility(0, mask->getVisibility(0));
    mask->setVisibility(1, mask->getVisibility(1));
    QVERIFY(item->isVisible());
    QCOMPARE(polygonsOf(item).size(), 1);
}

void TestMaskBase::switchesAndRefresh()
{
    Sky sky;
    Carto::MaskSurface* mask = sky.surface({"10 20", "10 30", "20 30"});
    sky.start();
    Graphics::ShapeItem* item = nullptr;
    for (QGraphicsItem* i : sky.map.scene->items())
        if (auto* shape = dynamic_cast<Graphics::ShapeItem*>(i); shape && !shape->parentItem())
            item = shape;
    // The pass runs while the mask is off and draws nothing, so the polygon found after
    // setVisibility(0, true) must come from the switch itself.
    sky.map.updater->update(at("2024-01-01T12:00:00"));
    QVERIFY(polygonsOf(item).isEmpty());
    mask->setVisibility(0, true);
    QVERIFY(item->isVisible());
    const QList<QPolygonF> polygons = polygonsOf(item);
    QCOMPARE(polygons.size(), 1);
    // The corner (10, 20) must be among the polygon's points where the map's projection puts it.
    // The whole polygon is searched, because its starting point is not part of the rule.
    const QPointF corner = sky.map.projection->project(Geometry::GeoCoord(10.0, 20.0));
    bool found = false;
    for (const QPointF& p : polygons.first())
        found = found || (p - corner).manhattanLength() < 1e-9;
    QVERIFY(found);
    mask->setVisibility(0, false);
    QVERIFY(!item->isVisible());
    // An unknown kind must leave the mask hidden, unlike a ground station, where kind 7 acts as
    // kind 0.
    mask->setVisibility(5, true);
    QVERIFY(!item->isVisible());
}

// Each data line gives one icon. The label is the part of the point's name after the bar, so
// "South|low" shows as low, while the tooltip keeps the whole name after the mask's short, escaped
// name. With an empty point name the separating colon goes too.
void TestMaskBase::pointsLikePointsOfInterest()
{
    Sky sky;
    const QString path = sky.map.files.write(QStringLiteral("points.txt"), QStringLiteral("MASK"),
                                             {"10 0 North", "5 180 \"South|low\"", "12.5 90 \"\""});
    auto* mask = dynamic_cast<Carto::MaskPoint*>(
        sky.map.builder.addMaskPoint(QStringLiteral("Masks|<Targets>"), sky.sensor, path));
    sky.start();
    QCOMPARE(mask->items().size(), 3);
    const QStringList labels{"North", "low", ""};
    const QStringList titles{"&lt;Targets&gt; : North", "&lt;Targets&gt; : South|low", "&lt;Targets&gt;"};
    const QStringList values{"10.0000", "5.0000", "12.5000"};
    for (int i = 0; i < 3; ++i) {
        Graphics::IconItem* item = mask->items().at(i);
        QCOMPARE(item->getText(), labels.at(i));
        QCOMPARE(item->zValue(), 106.0);
        QVERIFY(!item->isVisible());
        QString toolTip;
        for (QGraphicsItem* child : item->childItems())
            if (child->type() == QGraphicsItem::UserType + 6)
                toolTip = child->toolTip();
        // The comparison ends before the azimuth's value, so the name, the elevation and the
        // layout up to there are what is checked.
        QVERIFY2(toolTip.startsWith(QStringLiteral("<pre><center><b><font color=\"blue\">%1</font></b></center>"
                                                   "Elevation  : <b>%2°</b><br>Azimuth : <b>")
                                        .arg(titles.at(i), values.at(i))),
                 qPrintable(toolTip));
    }
    // Label colours come from the mask's icon, in the variant that getNiceColor() returns.
    QCOMPARE(mask->items().at(0)->getTextColor(), mask->getIcon()->getNiceColor());
    mask->setVisibility(0, true);
    QVERIFY(mask->items().at(0)->isVisible());
    // Switching the mask on places the points at once; no updater pass has run here.
    QCOMPARE(mask->items().at(0)->pos(), sky.map.projection->project(Geometry::GeoCoord(10.0, 0.0)));
}

// Renders the scene and reads one pixel in the middle of the triangle, which tells whether the
// fill is really painted and not just set on the item.
void TestMaskBase::fillRendered()
{
    Sky sky;
    Carto::MaskSurface* mask = sky.surface({"30 0", "30 120", "30 -120"});
    mask->setFillColor(QColor(0, 0, 255));
    // Full opacity gives the pure fill colour, so the pixel can be compared exactly; the red
    // outline cannot be mistaken for the blue fill.
    mask->setFillOpacity(100);
    mask->setOutlineColor(QColor(255, 0, 0));
    sky.start();
    // The three corners lie around the zenith, which is the triangle's centre.
    const QPointF centre = sky.map.projection->project(Geometry::GeoCoord(90.0, 0.0));
    const QPointF corner = sky.map.projection->project(Geometry::GeoCoord(30.0, 0.0));
    // The square reaches 1.2 times the distance to the corner. On 120 pixels that distance covers
    // 50 of the 60 from the middle to the edge, so the zenith falls on pixel (60, 60), well inside
    // the triangle.
    const double reach = 1.2 * std::hypot(corner.x() - centre.x(), corner.y() - centre.y());
    const QRectF rect(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
    auto centrePixel = [&] {
        const QImage image = RenderCheck::renderScene(*sky.map.scene, rect, QSize(120, 120));
        return QColor(image.pixel(60, 60));
    };
    mask->setVisibility(0, false);
    // The background is sampled with the mask off, as the reference for the check that follows
    // switching the fill off.
    const QColor background = centrePixel();
    QVERIFY(background != QColor(0, 0, 255));
    mask->setVisibility(0, true);
    QCOMPARE(centrePixel(), QColor(0, 0, 255));
    // Kind 3 switches the fill by itself: the middle returns to the background although kind 0 is
    // still on.
    mask->setVisibility(3, false);
    QCOMPARE(centrePixel(), background);
    mask->setVisibility(3, true);
    QCOMPARE(centrePixel(), QColor(0, 0, 255));
}

// One mask loads and the next one throws in the middle of start(). Tearing down from that
// half-started state must leave a scene that can still be drawn.
void TestMaskBase::brokenFileAtStartUp()
{
    auto sky = std::make_unique<Sky>();
    Carto::MaskSurface* good = sky->surface({"10 20", "10 30", "20 30"});
    const QString path =
        sky->map.files.write(QStringLiteral("broken.txt"), QStringLiteral("MASK"), {"10 20", "180 10"});
    // The second data line has latitude 180 without being a break, so reading it throws.
    auto* broken =
        dynamic_cast<Carto::MaskLine*>(sky->map.builder.addMaskLine(QStringLiteral("Ridge"), sky->sensor, path));
    QCOMPARE(thrownText([&] { sky->start(); }),
             QStringLiteral("%1, data line 2: Invalid latitude/longitude coordinates (180,10)").arg(path));
    QVERIFY(!sky->map.updater->isRegistered(broken));
    Q_UNUSED(good)

    // The controller's order: the project, then the updater; the scene lives on.
    // The projection outlives everything, as the project leaves it.
    std::unique_ptr<Geometry::Projection> projection(sky->map.projection.release());
    // release() leaves the map without a scene, so sky.reset() cannot destroy it; the test must
    // delete it itself.
    Graphics::WorldScene* scene = sky->map.scene.release();
    // The project goes while the updater still exists, so masks and stations can still reach it as
    // they are destroyed.
    delete sky->map.builder.takeProject();
    sky->map.updater.reset();
    sky.reset();
    // Items left in the scene are drawn without the masks and stations they came from, so painting
    // must not depend on those.
    const QImage image = RenderCheck::renderScene(*scene, scene->sceneRect(), QSize(64, 64));
    QVERIFY(!image.isNull());
    delete scene;
    Geometry::setCurrentProjection(nullptr);
}

QTEST_MAIN(TestMaskBase)
#include "tst_MaskBase.moc"
