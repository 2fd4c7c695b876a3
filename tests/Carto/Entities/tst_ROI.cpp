/*
 * Checks how a region of interest is read, cut at the horizon, switched, projected and painted on
 * a body. A region map fixture writes coordinate files to a temporary directory, builds the body
 * and its regions through a factory, and hangs them in a scene with an updater. Rows stay unread
 * until the body is initialised, so tests set files, roots and message logs before that step and
 * inspect rings, items and warnings after it. The current projection and coordinate system are
 * global state, set by the fixture and cleared again after a test. Horizon tests skip
 * initialisation and call the cutting method directly with points on a sphere.
 */
#include "Carto/Entities/ROI.h"

#include "Carto/Entities/Body.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CoordSystem.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/PartiallyVisible.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/ProjectableLightWeight.h"
#include "Geometry/RootTransform.h"
#include "Graphics/PathItem.h"
#include "Graphics/SurfaceItem.h"
#include "Graphics/TextItem.h"
#include "Graphics/WorldScene.h"

#include "MessageLog.h"
#include "RenderCheck.h"

#include <CommonFileCcsds.h>
#include <CommonGroundStation.h>
#include <CommonProject.h>
#include <MyException.h>
#include <ProjectBuilder.h>

#include <QAbstractGraphicsShapeItem>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Orbiscan;
using Carto::Body;
using Carto::ROI;

namespace {

// Shared by the body in RegionMap and by onSphere, so points computed by hand lie on the surface
// of the body under test.
const double radius = 1000.0;

// A ground station that can carry the zenith view's root, as the body sees it.
class RootStation : public CommonGroundStation,
                    public Carto::Updatable,
                    public Geometry::ProjectableFrame,
                    public Geometry::PartiallyVisible
{
public:
    // MessageHandler is not a direct base, so it is a virtual one, and the most derived class has
    // to construct it itself.
    explicit RootStation(CommonProject* project)
        : MessageHandler(QString())
        , CommonGroundStation(project)
    {
    }
    // The station draws nothing: it is here only to carry a root frame, so there is nothing to put
    // in the scene or register with the updater.
    void init(Graphics::Scene*, Carto::Updater*) override {}
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    int getUpdateFlags(Carto::UpdatableMode) const override { return 0; }
    // Only the translation is hooked to the parent; whatever hangs under the station's frame
    // follows through it.
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }

protected:
    Geometry::GeometricalPath* createVisibilityPath() override { return nullptr; }
};

class StationFactory : public Carto::Factory
{
public:
    // Without this override the project would hold a station that is no RootStation, and the cast
    // in zenithViewOnTheStationsBody would yield null. The caller takes over the new object.
    CommonGroundStation* newGroundStation(CommonProject* project) override { return new RootStation(project); }
};

// Takes degrees. The x axis points to latitude 0, longitude 0 and z to the north pole: (0, 90)
// gives about (0, 1000, 0). Equal arguments give bit-identical vectors, which lets horizonCut look
// points up by exact equality.
QVector3D onSphere(double latitude, double longitude)
{
    const double la = latitude * M_PI / 180.0;
    const double lo = longitude * M_PI / 180.0;
    return QVector3D(float(radius * std::cos(la) * std::cos(lo)), float(radius * std::cos(la) * std::sin(lo)),
                     float(radius * std::sin(la)));
}

// Angle in degrees as seen from the centre; the lengths do not matter because both vectors are
// normalised first.
double angleBetween(const QVector3D& a, const QVector3D& b)
{
    // Rounding can leave the product of two equal directions slightly above 1, for example
    // 1.0000001, and acos would then return not-a-number; hence the clamp on the next line.
    const double c = double(QVector3D::dotProduct(a.normalized(), b.normalized()));
    return std::acos(std::max(-1.0, std::min(1.0, c))) * 180.0 / M_PI;
}

// Looks at direct children only, so a label nested deeper in the item is not found.
QList<Graphics::TextItem*> labelsOf(QGraphicsItem* item)
{
    QList<Graphics::TextItem*> labels;
    for (QGraphicsItem* child : item->childItems())
        if (auto* label = dynamic_cast<Graphics::TextItem*>(child))
            labels << label;
    return labels;
}

// The pens and brushes that carry contour and fill sit on these child shapes, so the tests read
// them here and not on the region's item. Direct children only, as in labelsOf.
QList<QAbstractGraphicsShapeItem*> shapesOf(QGraphicsItem* item)
{
    QList<QAbstractGraphicsShapeItem*> shapes;
    for (QGraphicsItem* child : item->childItems())
        if (auto* shape = dynamic_cast<QAbstractGraphicsShapeItem*>(child))
            shapes << shape;
    return shapes;
}

// A map of one body: an equirectangular scene in a view, the updater of a mode, a project
// built through the program's factory, and region files written on the fly.
struct RegionMap
{
    // Members are built in this order and destroyed in reverse. The builder keeps the factory's
    // address and the scene the projection's, so those two have to come first.
    StationFactory factory;
    Geometry::EquirectangularProjection projection;
    Graphics::WorldScene scene{&projection};
    QGraphicsView view;
    Geometry::RootTransform root;
    std::unique_ptr<Carto::Updater> updater;
    // The region files live here and vanish with the fixture. They have to exist until the body is
    // initialised, because that is when regions read them.
    QTemporaryDir dir;
    // Goes first: the regions and the body leave before the scene.
    ProjectBuilder builder{&factory};
    // Borrowed from the builder's project; the fixture never deletes it.
    Body* body = nullptr;

    explicit RegionMap(Carto::UpdatableMode mode = Carto::SurfaceMode)
        : updater(new Carto::Updater(mode))
    {
        // Made current before the project is built, so that body and regions never work with a
        // projection left by another test.
        Geometry::setCurrentProjection(&projection);
        builder.setTimeSpan(MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00")),
                            MyTime::fromCcsdsString(QStringLiteral("2024-01-02T00:00:00")));
        CommonBody* common = builder.addBody(QStringLiteral("Earth"), radius);
        common->setEphemerisMode(CommonBody::eEphemerisCustom);
        // The body stays at the origin throughout the time span, so a vector from the origin is
        // also a vector from the body's centre.
        builder.setConstantPosition(common, QVector3D());
        body = dynamic_cast<Body*>(common);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        // Two to one, like the 360 by 180 degrees of an equirectangular map.
        view.setFixedSize(400, 200);
    }
    ~RegionMap()
    {
        // The destructor's body runs before the members are destroyed, so the global pointer is
        // cleared while the projection still exists and never dangles.
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }

    // Writes a version line, an optional metadata block and then the rows unchanged, one per line.
    // The stream is destroyed before the file, so the text is flushed and the file closed by the
    // time the caller uses the path.
    QString writeFile(const QStringList& rows, const QString& comment = QString())
    {
        // Static, so names differ across regions and across maps: roi1.txt, roi2.txt and so on.
        static int count = 0;
        const QString path = dir.filePath(QStringLiteral("roi%1.txt").arg(++count));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Text);
        QTextStream out(&file);
        out << "WUX_ROI_VERS = 1.0\n";
        // Without a comment the whole metadata block is left out, so most tests also cover files
        // that go straight from the version line to the rows.
        if (!comment.isEmpty())
            out << "META_START\nCOMMENT " << comment << "\nMETA_STOP\n";
        for (const QString& row : rows)
            out << row << "\n";
        return path;
    }
    // Only attaches the file to a new region on the body. The rows are read at initialisation, so
    // bad ones raise no warning here. The flag chooses between a closed surface and an open line.
    ROI* addRegion(const QString& name, const QStringList& rows, bool closed = true, const QString& comment = QString())
    {
        return dynamic_cast<ROI*>(builder.addROI(name, body, closed, writeFile(rows, comment)));
    }
    //! The surface view on the body: its frame is the root; its regions hang under it.
    void initSurface()
    {
        // The mode and the null parent are set before init, because init already places the
        // regions in the body's frame.
        body->setReferenceMode(Carto::SurfaceMode);
        body->setParentTransform(nullptr);
        body->init(&scene, updater.get());
    }
    //! Another view: the body hangs under the root of the tree.
    void initUnderRoot()
    {
        root.setAsRoot();
        body->setParentTransform(&root);
        body->init(&scene, updater.get());
    }
    //! Shows a region with its body switch and draws it.
    void show(ROI* roi)
    {
        // The body's own switch is written directly, as the project would do it, and then passed
        // again as the last argument. Both have to be on for the region to appear.
        body->switches().regions = true;
        roi->setElementVisible(ROI::Region, true, true);
        roi->updateGraphics(MyTime());
    }
};

// The row "180 180" is no point but a separator: three rows before it and three after it make two
// rings of three points.
const QStringList sevenRows{"10 20", "10 30", "20 30", "180 180", "-10 -20", "-10 -30", "-20 -30"};

} // namespace

// Slots ending in _data supply the table for the slot of the same stem, which then runs once per
// row. Each test that needs a map builds its own, so no region or switch carries over.
class TestROI : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void factoryMakesRegions();
    void ringsFromFile_data();
    void ringsFromFile();
    void latitudeSlackKept();
    void refusedCoordinates_data();
    void refusedCoordinates();
    void notANumberFromTheBroker();
    void missingFileAndBody();
    void horizonCut_data();
    void horizonCut();
    void horizonArcFollowsTheHorizon();
    void switches_data();
    void switches();
    void allRegionsShowsOnlyRegionsSwitchedOn();
    void hiddenRegionWaitsForItsProjection();
    void triggerByViewAndBody_data();
    void triggerByViewAndBody();
    void zenithViewOnTheStationsBody();
    void creationFromPointsWithAMarker();
    void tooltipIsEscaped();
    void colourOpacityAndWidth_data();
    void colourOpacityAndWidth();
    void openRegionIsALine();
    void filledRegionIsPainted();
};

// QtTest calls this after each test function and after each data row, also when a check has failed
// and ended the test early.
void TestROI::cleanup()
{
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void TestROI::factoryMakesRegions()
{
    Carto::Factory factory;
    // Declared before the regions, so it is destroyed after them; they were made for this project.
    std::unique_ptr<CommonProject> project(factory.newProject());
    std::unique_ptr<CommonROI> closed(factory.newClosedROI(project.get()));
    std::unique_ptr<CommonROI> open(factory.newOpenROI(project.get()));
    QVERIFY(dynamic_cast<ROI*>(closed.get()));
    QVERIFY(dynamic_cast<ROI*>(open.get()));
    QVERIFY(closed->getIsClosed());
    QVERIFY(!open->getIsClosed());
    QCOMPARE(int(closed->getType()), 128);
    auto* roi = dynamic_cast<ROI*>(closed.get());
    QVERIFY(roi->getName().isEmpty());
    // A new region is marked as not yet projected even though it has no rings, so its first
    // showing will draw it.
    QVERIFY(roi->needsProjection());
    QVERIFY(!roi->isRegionVisible() && !roi->isTextVisible() && !roi->isContourVisible() && !roi->isFillVisible());
    QVERIFY(roi->getRings().isEmpty());
}

void TestROI::ringsFromFile_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("ringSizes");

    QTest::newRow("seven rows with a marker: two rings") << sevenRows << QList<int>{3, 3};
    // A marker ends the ring collected so far even if it holds nothing, so a marker in the first
    // row gives sizes 0 and 3, not just 3.
    QTest::newRow("leading marker row: an empty first ring")
        << QStringList{"180 180", "10 20", "10 30", "20 30"} << QList<int>{0, 3};
    // The marker is matched with a tolerance, so values that lost digits on their way through a
    // file still separate rings.
    QTest::newRow("179.99999999 is a marker too")
        << QStringList{"10 20", "10 30", "20 30", "179.99999999 179.99999999", "-10 20", "-10 30", "-20 30"}
        << QList<int>{3, 3};
    // Both coordinates have to be near 180 for a marker. "10 180" is an ordinary point on the date
    // line, and the ring keeps its three points.
    QTest::newRow("one of the two at 180 is a point") << QStringList{"10 20", "10 180", "10 30"} << QList<int>{3};
}

void TestROI::ringsFromFile()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, ringSizes);

    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("Zone"), rows);
    map.initSurface();

    QVERIFY(!roi->isInvalid());
    QList<int> sizes;
    for (const auto& ring : roi->getRings())
        sizes << ring.size();
    QCOMPARE(sizes, ringSizes);
    // There is one item per ring, empty rings included, so an index into the rings is also valid
    // for the items. The loop at the end of this test relies on that.
    QCOMPARE(roi->getItems().size(), ringSizes.size());
    for (Graphics::ShapeItem* item : roi->getItems()) {
        QCOMPARE(item->scene(), &map.scene);
        QCOMPARE(item->type(), int(Graphics::SurfaceItemType));
        QCOMPARE(item->zValue(), 105.0);
        QCOMPARE(item->getText(), QStringLiteral("Zone"));
        // Initialising makes the items but does not show them; the region's own switch is still
        // off.
        QVERIFY(!item->isVisible());
    }
    // A valid region ends up in the updater, while a refused one must not; see refusedCoordinates.
    QVERIFY(map.updater->isRegistered(roi));
    // The points lie on the body's surface.
    for (const auto& ring : roi->getRings())
        for (const QVector3D& p : ring)
            QVERIFY(qAbs(p.length() - radius) < 1e-3);

    // Shown, every ring is drawn; an empty ring's item stays empty.
    map.show(roi);
    for (int i = 0; i < ringSizes.size(); ++i)
        QCOMPARE(roi->getItems().at(i)->getPolygons().isEmpty(), ringSizes.at(i) == 0);
}

// Values a little outside the range are accepted and pulled back to the limit: 90.00005 is stored
// as 90 and 180.0001 as 180. A latitude of 90.001, in the next table, is already too far.
void TestROI::latitudeSlackKept()
{
    RegionMap map;
    ROI* roi =
        map.addRegion(QStringLiteral("Zone"), {"90.00005 20", "-90.00005 20", "10 180.0001", "10 -180.0001", "10 20"});
    map.initSurface();
    QVERIFY(!roi->isInvalid());
    const QVector<QVector3D>& ring = roi->getRings().constFirst();
    // All five rows are points. The ones at longitude 180.0001 do not split the ring, since their
    // latitude is 10.
    QCOMPARE(ring.size(), 5);
    QCOMPARE(ring.at(0), map.body->getCoordSystem()->toCartesian(Geometry::GeoCoord(90.0, 20.0)));
    QCOMPARE(ring.at(1), map.body->getCoordSystem()->toCartesian(Geometry::GeoCoord(-90.0, 20.0)));
    QCOMPARE(ring.at(2), map.body->getCoordSystem()->toCartesian(Geometry::GeoCoord(10.0, 180.0)));
    QCOMPARE(ring.at(3), map.body->getCoordSystem()->toCartesian(Geometry::GeoCoord(10.0, -180.0)));
}

void TestROI::refusedCoordinates_data()
{
    // The row is placed between two good ones, and the message is the inner text that ends up in
    // brackets inside the loading warning.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("message");
    QTest::newRow("latitude 90.001") << "90.001 20"
                                     << "Invalid latitude/longitude coordinates (90.001,20)";
    QTest::newRow("latitude -90.001") << "-90.001 20"
                                      << "Invalid latitude/longitude coordinates (-90.001,20)";
    QTest::newRow("longitude 180.001") << "10 180.001"
                                       << "Invalid latitude/longitude coordinates (10,180.001)";
}

// One bad row in the middle rejects the whole region: the good points around it leave no items
// behind.
void TestROI::refusedCoordinates()
{
    QFETCH(QString, row);
    QFETCH(QString, message);

    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("Zone"), {"10 20", row, "10 30"});
    // Created after addRegion and before the initialisation, so the log holds exactly what loading
    // the file reports.
    MessageLog log;
    map.initSurface();

    QVERIFY(roi->isInvalid());
    QCOMPARE(log.warnings(),
             QStringList{QStringLiteral("Error: Cannot load region of interest from file (%1)").arg(message)});
    QVERIFY(roi->getItems().isEmpty());
    QVERIFY(!map.updater->isRegistered(roi));
    // An invalid region answers 0 for both trigger and flags in all five modes, whereas a valid
    // one reports flags of 2; see triggerByViewAndBody.
    for (int mode = 0; mode <= 4; ++mode) {
        QCOMPARE(int(roi->getUpdateTrigger(Carto::UpdatableMode(mode))), 0);
        QCOMPARE(roi->getUpdateFlags(Carto::UpdatableMode(mode)), 0);
    }
    // Every later command is ignored.
    const float width = roi->getContourWidth();
    // The width is read beforehand and compared afterwards, because the test depends on no
    // particular default, only on the value staying put.
    roi->setContourWidth(7.0f);
    roi->setContourColor(Qt::red);
    roi->setFillOpacity(50);
    roi->setElementVisible(ROI::Region, true, true);
    roi->setParentTransform(&map.root);
    QCOMPARE(roi->getContourWidth(), width);
    QVERIFY(!roi->isRegionVisible());
    QVERIFY(roi->getParentTransform() != &map.root);

    // The point itself is refused with the coordinates message.
    try {
        // Called directly, the method throws. During loading the same exception is caught and
        // turned into a warning, so initialising a map never throws for a bad row.
        roi->addPoint(90.001, 20.0, map.body);
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QStringLiteral("Invalid latitude/longitude coordinates (90.001,20)"));
    }
}

// Covers the path without a file. Not-a-number compares false with any limit, so a check of the
// form "greater than 90 or less than -90" would let it through; the region has to refuse it all
// the same.
void TestROI::notANumberFromTheBroker()
{
    RegionMap map;
    map.initSurface();
    // The region is made after the body was initialised, so that init did not reach it. It is
    // named, added and hung under the body by hand, and initFromPoints does the rest.
    auto* roi = dynamic_cast<ROI*>(map.factory.newClosedROI(map.builder.project()));
    roi->setName(QStringLiteral("Broker zone"));
    map.body->addROI(roi);
    roi->setParentTransform(map.body->getInnermostTranslation());

    MessageLog log;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    roi->initFromPoints(&map.scene, map.updater.get(), {QPointF(10, 20), QPointF(nan, 20)});
    QVERIFY(roi->isInvalid());
    QCOMPARE(log.warnings(), QStringList{"Error: Cannot load points from surface (Invalid latitude/longitude "
                                         "coordinates (nan,20))"});
    QVERIFY(roi->getItems().isEmpty());
    QVERIFY(!map.updater->isRegistered(roi));
}

void TestROI::missingFileAndBody()
{
    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("No file"), {"10 20"});
    // Takes away the file addRegion has just attached, so initialisation meets a region with a
    // body but no coordinates.
    roi->setCoordinatesFile(nullptr);
    MessageLog log;
    map.initSurface();
    QVERIFY(roi->isInvalid());
    QCOMPARE(log.warnings(), QStringList{"Error: Cannot load region of interest from file (Invalid coordinates "
                                         "files in ROI \"No file\")"});

    // A region on no body of the program.
    Carto::Factory factory;
    // Never added to a body, so it belongs to this pointer alone. It is declared after the map and
    // therefore destroyed before the scene and the updater.
    std::unique_ptr<CommonROI> loose(factory.newClosedROI(map.builder.project()));
    loose->setName(QStringLiteral("Loose"));
    auto* orphan = dynamic_cast<ROI*>(loose.get());
    // Drops the first warning, so the second comparison sees only the one about the body.
    log.clear();
    orphan->init(&map.scene, map.updater.get());
    QVERIFY(orphan->isInvalid());
    QCOMPARE(log.warnings(),
             QStringList{"Error: Cannot load region of interest from file (Invalid body in ROI \"Loose\")"});
}

void TestROI::horizonCut_data()
{
    // The observer is two radii from the centre above latitude 0, longitude 0: a point is
    // seen within 60 degrees of that point.
    QTest::addColumn<QList<QPointF>>("ring");
    // In the points of these tables x is the latitude and y the longitude. The size of a piece
    // with an arc depends on the arc's steps, so it is given as -1 and only checked to exceed 3.
    QTest::addColumn<QList<int>>("expectedSizes"); // -1: more than the points given (an arc)
    QTest::addColumn<QList<QPointF>>("kept");      // ring points that must be in the pieces

    const QList<QPointF> visibleSquare{{10, 10}, {10, -10}, {-10, -10}, {-10, 10}};
    QTest::newRow("wholly visible: the whole ring") << visibleSquare << QList<int>{4} << visibleSquare;
    // The cosine of the angle to the sub-observer point is cos 10 times cos 170, about -0.97, far
    // below the 0.5 needed to be seen.
    QTest::newRow("wholly hidden: nothing")
        << QList<QPointF>{{10, 170}, {10, -170}, {-10, -170}, {-10, 170}} << QList<int>{} << QList<QPointF>{};
    // The first and last points are seen, at 0 and about 28 degrees, and the two between them are
    // hidden. Exit and entry are joined along the horizon, so one piece results.
    QTest::newRow("leave and return: one piece closed along the horizon")
        << QList<QPointF>{{0, 0}, {0, 100}, {20, 100}, {20, 20}} << QList<int>{-1} << QList<QPointF>{{0, 0}, {20, 20}};
    // Points 2 and 4 are each seen between hidden neighbours, so the line crosses the horizon four
    // times and leaves two separate pieces.
    QTest::newRow("four crossings starting hidden: two pieces")
        << QList<QPointF>{{0, 100}, {0, 20}, {10, 100}, {20, 20}, {30, 100}} << QList<int>{-1, -1}
        << QList<QPointF>{{0, 20}, {20, 20}};
    // The line leaves the visible side and does not come back within the listed points, so there
    // is an exit with no matching entry. The part before the exit must not be lost.
    QTest::newRow("visible start with a hidden end: the leading part is drawn")
        << QList<QPointF>{{0, 0}, {0, 20}, {0, 100}, {20, 100}} << QList<int>{-1} << QList<QPointF>{{0, 0}, {0, 20}};
    QTest::newRow("hidden start, visible end: closed along the horizon")
        << QList<QPointF>{{0, 100}, {0, 20}, {20, 20}} << QList<int>{-1} << QList<QPointF>{{0, 20}, {20, 20}};
    // Five points with an equal pair at the start and another at the end shrink to three.
    QTest::newRow("duplicate points are kept once")
        << QList<QPointF>{{10, 10}, {10, 10}, {10, -10}, {-10, -10}, {-10, -10}} << QList<int>{3}
        << QList<QPointF>{{10, 10}, {10, -10}, {-10, -10}};
    QTest::newRow("empty ring") << QList<QPointF>{} << QList<int>{} << QList<QPointF>{};
}

// The region has no rows and the body is not initialised: visiblePieces needs only the points
// passed in, the observer and the body's place in the tree.
void TestROI::horizonCut()
{
    QFETCH(QList<QPointF>, ring);
    QFETCH(QList<int>, expectedSizes);
    QFETCH(QList<QPointF>, kept);

    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("Zone"), {});
    map.root.setAsRoot();
    map.body->setParentTransform(&map.root);
    // At twice the radius the horizon lies where the cosine is 1000 / 2000 = 0.5, which is 60
    // degrees. Observer and body share one root, so their positions can be compared.
    Geometry::ProjectableLightWeight observer(&map.root, QVector3D(float(2 * radius), 0, 0));
    roi->setObserver(&observer);

    QVector<QVector3D> points;
    for (const QPointF& p : ring)
        points << onSphere(p.x(), p.y());
    const QList<QVector<QVector3D>> pieces = roi->visiblePieces(points);

    QCOMPARE(pieces.size(), expectedSizes.size());
    for (int i = 0; i < pieces.size(); ++i) {
        if (expectedSizes.at(i) >= 0)
            QCOMPARE(pieces.at(i).size(), expectedSizes.at(i));
        else
            QVERIFY2(pieces.at(i).size() > 3, qPrintable(QString::number(pieces.at(i).size())));
    }
    // The search is for exact equality, so points of the ring have to pass through the cut
    // unchanged.
    for (const QPointF& p : kept) {
        const QVector3D point = onSphere(p.x(), p.y());
        bool found = false;
        for (const auto& piece : pieces)
            found = found || piece.contains(point);
        QVERIFY2(found, qPrintable(QStringLiteral("(%1, %2) not drawn").arg(p.x()).arg(p.y())));
    }
    // Nothing drawn lies beyond the horizon (60 degrees from the sub-observer point), and no
    // point follows an equal one.
    const QVector3D below = onSphere(0, 0);
    for (const auto& piece : pieces) {
        for (int k = 0; k < piece.size(); ++k) {
            // The small margin covers float rounding of crossing points that lie on the horizon
            // itself.
            QVERIFY2(angleBetween(piece.at(k), below) <= 60.0 + 1e-3,
                     qPrintable(QString::number(angleBetween(piece.at(k), below))));
            if (k > 0)
                QVERIFY(piece.at(k) != piece.at(k - 1));
        }
    }
}

// Looks at the course of the joining arc, where horizonCut only checks sizes and limits. The
// ring's two middle points are hidden, so the piece runs: ring start, exit, arc, entry, ring end.
void TestROI::horizonArcFollowsTheHorizon()
{
    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("Zone"), {});
    map.root.setAsRoot();
    map.body->setParentTransform(&map.root);
    Geometry::ProjectableLightWeight observer(&map.root, QVector3D(float(2 * radius), 0, 0));
    roi->setObserver(&observer);

    // Leaves near latitude -50 and comes back near latitude 50 on the far side.
    const QVector<QVector3D> ring{onSphere(-30, 0), onSphere(-30, 120), onSphere(30, 120), onSphere(30, 0)};
    const QList<QVector<QVector3D>> pieces = roi->visiblePieces(ring);
    QCOMPARE(pieces.size(), 1);
    const QVector<QVector3D>& piece = pieces.constFirst();
    QCOMPARE(piece.constFirst(), ring.at(0));
    QCOMPARE(piece.constLast(), ring.at(3));
    // Between the exit and the entry: the arc about the centre, from the exit point (which
    // keeps its distance from the centre) to the entry, each step at most 3 degrees (120 steps
    // a turn).
    QVERIFY(piece.size() > 12);
    // Index 0 is the ring's first point, so the exit is at 1; likewise the entry is the last but
    // one. This holds only because exactly one ring point lies on each side of the hidden stretch.
    const QVector3D exit = piece.at(1);
    const QVector3D entry = piece.at(piece.size() - 2);
    // More than 30 degrees in steps of at most 3 takes over ten steps, which with the two ring
    // points explains the minimum of more than 12 points.
    QVERIFY(angleBetween(exit, entry) > 30.0);
    for (int k = 2; k < piece.size() - 1; ++k) {
        QVERIFY(angleBetween(piece.at(k), piece.at(k - 1)) <= 3.0 + 1e-3);
        // The distance to the entry has to shrink at each step, so the arc neither takes the long
        // way round nor overshoots.
        QVERIFY(angleBetween(piece.at(k), entry) < angleBetween(piece.at(k - 1), entry));
        // The last step is the entry itself, which need not share the exit's distance from the
        // centre, so it is left out of the length check.
        if (k < piece.size() - 2)
            QVERIFY(qAbs(piece.at(k).length() - exit.length()) < 1e-2f * exit.length());
    }
}

void TestROI::switches_data()
{
    // Even kinds are a region's own switches and odd ones the body-wide switches: 0 and 1 region,
    // 2 and 3 label, 4 and 5 contour, 6 and 7 fill. An element shows when its own switch and the
    // body's are both on. For odd kinds the third number decides.
    QTest::addColumn<QStringList>("calls"); // "kind enabled bodySwitch", after the region is shown
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("label");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("fill");

    QTest::newRow("shown, defaults of the items") << QStringList{} << true << false << true << true;
    // Outline and fill stay true with the region hidden: they describe pens and brushes, which
    // hiding the item does not change.
    QTest::newRow("region off") << QStringList{"0 0 1"} << false << false << true << true;
    QTest::newRow("kind above 7 is the region") << QStringList{"8 0 1"} << false << false << true << true;
    QTest::newRow("all regions off") << QStringList{"1 1 0"} << false << false << true << true;
    QTest::newRow("label on") << QStringList{"2 1 1"} << true << true << true << true;
    QTest::newRow("label on, body labels off") << QStringList{"2 1 0"} << true << false << true << true;
    // Labels are off by default, and switching on all labels does not turn on a region's own
    // switch.
    QTest::newRow("all labels on, own label off") << QStringList{"3 1 1"} << true << false << true << true;
    // After "2 1 0" the own label is on but held back by the body; "3 1 1" switches the body's on
    // and the label appears.
    QTest::newRow("all labels on, own label on") << QStringList{"2 1 0", "3 1 1"} << true << true << true << true;
    // Switching on all regions also brings out labels whose own switch is on, even though the last
    // label call passed the body's switch as off.
    QTest::newRow("all regions on shows the own label")
        << QStringList{"2 1 0", "1 1 1"} << true << true << true << true;
    QTest::newRow("contour off") << QStringList{"4 0 1"} << true << false << false << true;
    QTest::newRow("contour on, body contours off") << QStringList{"4 1 0"} << true << false << false << true;
    QTest::newRow("all contours on, own on") << QStringList{"4 1 0", "5 1 1"} << true << false << true << true;
    QTest::newRow("all contours on, own off") << QStringList{"4 0 1", "5 1 1"} << true << false << false << true;
    QTest::newRow("fill off") << QStringList{"6 0 1"} << true << false << true << false;
    QTest::newRow("fill on, body fills off") << QStringList{"6 1 0"} << true << false << true << false;
    // The first call leaves the fill on, so the second alone accounts for its going off.
    QTest::newRow("all fills off") << QStringList{"6 1 1", "7 1 0"} << true << false << true << false;
    QTest::newRow("all fills on, own on") << QStringList{"6 1 0", "7 1 1"} << true << false << true << true;
}

// Replays the calls on a region that is already shown, then compares item, label, pens and brushes
// with the row.
void TestROI::switches()
{
    QFETCH(QStringList, calls);
    QFETCH(bool, shown);
    QFETCH(bool, label);
    QFETCH(bool, outline);
    QFETCH(bool, fill);

    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("Zone"), {"10 20", "10 30", "20 30"});
    map.initSurface();
    map.show(roi);
    for (const QString& call : calls) {
        const QStringList parts = call.split(QLatin1Char(' '));
        roi->setElementVisible(parts.at(0).toInt(), parts.at(1) == QLatin1String("1"),
                               parts.at(2) == QLatin1String("1"));
    }
    Graphics::ShapeItem* item = roi->getItems().constFirst();
    QCOMPARE(item->isVisible(), shown);
    QCOMPARE(labelsOf(item).size(), 1);
    // Asked relative to the item, because a child of a hidden item never counts as visible and the
    // label's own state would be masked.
    QCOMPARE(labelsOf(item).constFirst()->isVisibleTo(item), label);
    const QList<QAbstractGraphicsShapeItem*> shapes = shapesOf(item);
    QVERIFY(!shapes.isEmpty());
    for (QAbstractGraphicsShapeItem* shape : shapes) {
        QCOMPARE(shape->pen().style() != Qt::NoPen, outline);
        QCOMPARE(shape->brush().style() == Qt::SolidPattern, fill);
        if (!fill)
            QCOMPARE(shape->brush().style(), Qt::NoBrush);
    }
}

void TestROI::allRegionsShowsOnlyRegionsSwitchedOn()
{
    RegionMap map;
    ROI* on = map.addRegion(QStringLiteral("On"), {"10 20", "10 30", "20 30"});
    ROI* off = map.addRegion(QStringLiteral("Off"), {"-10 20", "-10 30", "-20 30"});
    map.initSurface();
    // Own switches as the broker set them while the body's switch was off.
    on->setElementVisible(ROI::Region, true, false);
    on->setElementVisible(ROI::Label, true, false);
    off->setElementVisible(ROI::Region, false, false);
    QVERIFY(!on->getItems().constFirst()->isVisible());
    QVERIFY(on->needsProjection());

    // "AllRoiVisible" true: the project stores the body's switch, then calls every region.
    map.body->switches().regions = true;
    // The call goes to both regions with the same arguments; what they do with it depends on the
    // own switches stored above.
    for (CommonROI* roi : map.body->getROIs())
        dynamic_cast<ROI*>(roi)->setElementVisible(ROI::AllRegions, true, true);
    QVERIFY(on->getItems().constFirst()->isVisible());
    QVERIFY(labelsOf(on->getItems().constFirst()).constFirst()->isVisibleTo(on->getItems().constFirst()));
    QVERIFY(!off->getItems().constFirst()->isVisible());
    // The region shown is drawn at once; the hidden one still waits.
    QVERIFY(!on->needsProjection());
    QVERIFY(!on->getItems().constFirst()->getPolygons().isEmpty());
    QVERIFY(off->needsProjection());
    QVERIFY(off->getItems().constFirst()->getPolygons().isEmpty());
}

void TestROI::hiddenRegionWaitsForItsProjection()
{
    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("Zone"), {"10 20", "10 30", "20 30"});
    map.initSurface();
    map.show(roi);
    QVERIFY(!roi->needsProjection());
    // A copy of the list, so it keeps the first drawing for comparison after the item is redrawn.
    const QList<QPolygonF> before = roi->getItems().constFirst()->getPolygons();

    // Hidden by the body's switch, a projection change does not draw it.
    map.body->switches().regions = false;
    roi->setElementVisible(ROI::AllRegions, true, false);
    map.projection.moveCentre(Geometry::SceneCoord(1.0, 0.5), Geometry::SceneCoord(1.5, 0.5));
    roi->updateGraphics(MyTime());
    // The refresh is skipped but remembered. The old polygons stay on the hidden item, and this
    // mark makes the next showing redraw them.
    QVERIFY(roi->needsProjection());
    QCOMPARE(roi->getItems().constFirst()->getPolygons(), before);

    // Shown again, it is drawn at once, at the new centre.
    map.body->switches().regions = true;
    roi->setElementVisible(ROI::AllRegions, true, true);
    QVERIFY(!roi->needsProjection());
    QVERIFY(roi->getItems().constFirst()->getPolygons() != before);
}

// On the reference body of the surface view a region does not move in the frame, so it need only
// follow projection changes (0). In the other cases listed it is refreshed on time ticks (1).
void TestROI::triggerByViewAndBody_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bodyIsRoot");
    QTest::addColumn<int>("trigger");
    QTest::newRow("surface view, on the reference body: projection changes") << 0 << true << 0;
    QTest::newRow("surface view, on another body: every tick") << 0 << false << 1;
    QTest::newRow("sensor view") << 1 << false << 1;
    QTest::newRow("sky view") << 2 << false << 1;
    QTest::newRow("nadir view") << 3 << false << 1;
    QTest::newRow("zenith view") << 4 << false << 1;
}

void TestROI::triggerByViewAndBody()
{
    QFETCH(int, mode);
    QFETCH(bool, bodyIsRoot);
    QFETCH(int, trigger);

    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("Zone"), {"10 20"});
    if (bodyIsRoot)
        map.body->setAsRoot(true);
    QCOMPARE(int(roi->getUpdateTrigger(Carto::UpdatableMode(mode))), trigger);
    // The trigger 0 of the first row is also what an invalid region answers; the flags tell the
    // two apart.
    QCOMPARE(roi->getUpdateFlags(Carto::UpdatableMode(mode)), 2);
}

// A region on the body that carries the zenith view's station is left out on purpose: it gets no
// rings, items or registration, yet it stays valid and no warning is raised.
void TestROI::zenithViewOnTheStationsBody()
{
    RegionMap map(Carto::ZenithMode);
    ROI* roi = map.addRegion(QStringLiteral("Zone"), {"10 20", "10 30", "20 30"});
    CommonGroundStation* station = map.builder.addGroundStation(QStringLiteral("Kourou"), map.body, 5.2, -52.8, 0.0);
    // Has to come before the body's init, which is where the regions are either prepared or left
    // out.
    dynamic_cast<RootStation*>(station)->setAsRoot(true);
    MessageLog log;
    map.body->init(&map.scene, map.updater.get());
    QVERIFY(map.body->hasReferenceStation());
    QVERIFY(!roi->isInvalid());
    QVERIFY(roi->getRings().isEmpty());
    QVERIFY(roi->getItems().isEmpty());
    QVERIFY(!map.updater->isRegistered(roi));
    QVERIFY(log.warnings().isEmpty());
}

// The counterpart of ringsFromFile for points handed over directly, again with a marker between
// two rings.
void TestROI::creationFromPointsWithAMarker()
{
    RegionMap map;
    map.initSurface();
    auto* roi = dynamic_cast<ROI*>(map.factory.newClosedROI(map.builder.project()));
    roi->setName(QStringLiteral("Broker zone"));
    map.body->addROI(roi);
    roi->setParentTransform(map.body->getInnermostTranslation());
    // As the project makes it: all four own switches on, with the body's (on) switches.
    map.body->switches() = Body::SurfaceSwitches{false, false, true, true, true, true};
    // The own switches are set while the region has no items. They have to be kept and applied
    // when initFromPoints makes them, which is why the items are visible at once below.
    for (int kind : {0, 2, 4, 6})
        roi->setElementVisible(kind, true, true);

    QVector<QPointF> points;
    for (const QString& row : sevenRows) {
        const QStringList parts = row.split(QLatin1Char(' '));
        // Latitude goes into x and longitude into y, the order initFromPoints expects. The marker
        // row becomes the point (180, 180).
        points << QPointF(parts.at(0).toDouble(), parts.at(1).toDouble());
    }
    roi->initFromPoints(&map.scene, map.updater.get(), points);
    QVERIFY(!roi->isInvalid());
    QCOMPARE(roi->getRings().size(), 2);
    QCOMPARE(roi->getRings().at(0).size(), 3);
    QCOMPARE(roi->getRings().at(1).size(), 3);
    QCOMPARE(roi->getItems().size(), 2);
    QVERIFY(map.updater->isRegistered(roi));
    for (Graphics::ShapeItem* item : roi->getItems()) {
        QVERIFY(item->isVisible());
        QCOMPARE(item->scene(), &map.scene);
        // Visible but still without polygons: unlike a showing by switch, creation leaves the
        // drawing to the updater.
        QVERIFY(item->getPolygons().isEmpty());
    }
    // The polygons come with the next refresh (projection changes on the reference body).
    map.updater->updateOnProjectionChanged(MyTime());
    // Neither ring crosses the edge of the map, so each item gets a single polygon.
    for (Graphics::ShapeItem* item : roi->getItems())
        QCOMPARE(item->getPolygons().size(), 1);
}

// Name and comment are data inside a rich-text tooltip. Unescaped, the "<b>" in the name would be
// taken as a tag and disappear from the text.
void TestROI::tooltipIsEscaped()
{
    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("A<b>&"), {"10 20"}, true, QStringLiteral("x < y & \"z\""));
    map.initSurface();
    // The stored comment keeps its raw characters; escaping belongs to the tooltip alone.
    QCOMPARE(roi->getComment(), QStringLiteral("x < y & \"z\""));
    const QString expected =
        QStringLiteral("<pre><center><b><font color=\"green\">A&lt;b&gt;&amp;</font></b></center>x "
                       "&lt; y &amp; &quot;z&quot;</pre>");
    QCOMPARE(roi->getItems().constFirst()->toolTip(), expected);
}

// Widths are limited to 0 to 100. Not-a-number needs its own row because it passes ordinary
// comparisons with either limit; it has to end as 0.
void TestROI::colourOpacityAndWidth_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("kept");
    QTest::newRow("2 pixels") << 2.0f << 2.0f;
    QTest::newRow("negative: 0") << -3.0f << 0.0f;
    QTest::newRow("above 100: 100") << 250.0f << 100.0f;
    QTest::newRow("not a number: 0") << std::numeric_limits<float>::quiet_NaN() << 0.0f;
}

void TestROI::colourOpacityAndWidth()
{
    QFETCH(float, width);
    QFETCH(float, kept);

    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("Zone"), {"10 20", "10 30", "20 30"});
    map.initSurface();
    map.show(roi);
    // Set after the region is drawn, so the new values have to reach the shapes that already
    // exist.
    roi->setContourWidth(width);
    roi->setContourColor(QColor(10, 200, 30));
    roi->setFillOpacity(40);
    QCOMPARE(roi->getContourWidth(), kept);
    Graphics::ShapeItem* item = roi->getItems().constFirst();
    QCOMPARE(item->getLineColor(), QColor(10, 200, 30));
    for (QAbstractGraphicsShapeItem* shape : shapesOf(item)) {
        QCOMPARE(shape->pen().widthF(), double(kept));
        // rgb() leaves the alpha out, so colour and opacity are checked separately.
        QCOMPARE(shape->brush().color().rgb(), QColor(10, 200, 30).rgb());
        // The opacity is a percentage: 40 gives 0.4 * 255 = 102.
        QCOMPARE(shape->brush().color().alpha(), qRound(0.4 * 255));
    }
}

// From longitude 170 to -170 the line takes the short way over 180, the edge of the map. One
// polyline ends at that edge and the other starts at the opposite one, then goes on to -160.
void TestROI::openRegionIsALine()
{
    RegionMap map;
    ROI* roi = map.addRegion(QStringLiteral("Track"), {"0 170", "0 -170", "10 -160"}, false);
    map.initSurface();
    map.show(roi);
    Graphics::ShapeItem* item = roi->getItems().constFirst();
    QCOMPARE(item->type(), int(Graphics::PathItemType));
    // An open line is not closed: it is cut at the seam into two polylines.
    QCOMPARE(item->getPolygons().size(), 2);
}

void TestROI::filledRegionIsPainted()
{
    RegionMap map;
    // Latitudes 0 to 45, longitudes 0 to 90: the upper middle of the map.
    ROI* roi = map.addRegion(QStringLiteral("Zone"), {"0 0", "0 90", "45 90", "45 0"});
    roi->setContourColor(QColor(0, 0, 255));
    map.initSurface();
    map.show(roi);
    roi->setElementVisible(ROI::Fill, true, true);
    // Fully opaque, so the painted pixels equal the region's colour exactly and do not mix with
    // what lies beneath.
    roi->setFillOpacity(100);
    roi->setContourColor(QColor(0, 0, 255));
    // With the outline off, blue pixels can only come from the fill.
    roi->setElementVisible(ROI::Contour, false, true);

    const QRectF sceneRect(0, 0, map.projection.getWidth(), map.projection.getHeight());
    const QImage image = RenderCheck::renderScene(map.scene, sceneRect, QSize(400, 200), Qt::white);
    // Scene x = (longitude + 180) / 360 of the width, y = (90 - latitude) / 180 of the height.
    const QColor background(image.pixel(10, 190));
    // The background is sampled at pixel (10, 190), longitude -171 and latitude -81, well away
    // from the region, and is not assumed to be the white passed to the renderer.
    QVERIFY(background != QColor(0, 0, 255));
    // (45 + 180) / 360 * 400 = 250 and (90 - 22.5) / 180 * 200 = 75.
    QCOMPARE(QColor(image.pixel(250, 75)), QColor(0, 0, 255)); // latitude 22.5, longitude 45
    // Pixel (210, 55) is longitude 9, latitude 40.5, just inside the corner.
    QCOMPARE(QColor(image.pixel(210, 55)), QColor(0, 0, 255)); // near the corner 45, 0
    QCOMPARE(QColor(image.pixel(150, 75)), background);        // longitude -45
    QCOMPARE(QColor(image.pixel(250, 125)), background);       // latitude -22.5
    // Only 9 degrees beyond the eastern side at 90, so a region painted too wide would show here.
    QCOMPARE(QColor(image.pixel(310, 75)), background);        // longitude 99
}

// Creates the application object before the tests run, which the view, being a widget, requires.
// The moc output is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestROI)
#include "tst_ROI.moc"
