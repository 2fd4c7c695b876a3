#include "Carto/Entities/PlanetographicGrid.h"

#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/RootTransform.h"
#include "Geometry/Rotation.h"
#include "Geometry/SphericalCoordSystem.h"
#include "Geometry/Translation.h"
#include "GeometryFakes.h"
#include "Graphics/WorldScene.h"
#include "RenderCheck.h"

#include <MyException.h>
#include <MyTime.h>

#include <QGraphicsView>
#include <QtTest>

#include <MathTools.h>

#include <QGraphicsPathItem>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace Orbiscan;
using Carto::PlanetographicGrid;

namespace {

const double radius = 6378.0;
const double notANumber = std::numeric_limits<double>::quiet_NaN();
// Seen from 3 radii, the horizon lies acos(1/3) from the point below the observer.
const double horizonAngle = std::acos(1.0 / 3.0) * 180.0 / PI;

// The equirectangular map, counting the points it projects.
class CountingProjection : public Geometry::EquirectangularProjection
{
public:
    Geometry::SceneCoord project(const Geometry::GeoCoord& geo) const override
    {
        ++calls;
        return EquirectangularProjection::project(geo);
    }
    mutable int calls = 0;
};

// The equirectangular map, with a hole: points of longitude 45 to 55 cannot be projected,
// except those within a degree of the equator.
class HoledProjection : public CountingProjection
{
public:
    Geometry::SceneCoord project(const Geometry::GeoCoord& geo) const override
    {
        if (geo.y() > 45 && geo.y() < 55 && std::abs(geo.x()) > 1)
            return Geometry::SceneCoord(notANumber, notANumber);
        return CountingProjection::project(geo);
    }
};

// A body hung at the root of the tree without a body: its rotation node and its body-fixed node,
// a map of the whole body (the body is the scene reference) in a view of fixed size, and an
// observer that can be placed above the body.
struct BodyMap
{
    HoledProjection holed;
    CountingProjection projection;
    Geometry::SphericalCoordSystem sphere{radius, 0.0, false};
    Geometry::RootTransform root;
    Geometry::Rotation bodyRotation;
    Geometry::Translation bodyFixed;
    GeometryFakes::Frame observer;
    Graphics::WorldScene scene{&projection};
    QGraphicsView view;
    Carto::Updater updater{Carto::SurfaceMode};
    std::unique_ptr<PlanetographicGrid> grid;

    explicit BodyMap(const QRectF& shown = QRectF(0, 0, 2, 1))
    {
        Geometry::setCurrentProjection(&projection);
        Geometry::setCurrentCoordSystem(&sphere);
        root.setAsRoot();
        bodyRotation.setParent(&root);
        bodyFixed.setParent(&bodyRotation);
        observer.setParentTransform(&root);

        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(800, 400);
        view.show();
        show(shown);

        grid = std::make_unique<PlanetographicGrid>(radius, &bodyRotation);
        grid->setParentTransform(&bodyFixed);
        grid->init(&scene, &updater);
    }

    ~BodyMap()
    {
        updater.unregisterUpdatable(grid.get());
        grid.reset();
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }

    void show(const QRectF& shown)
    {
        view.setSceneRect(shown);
        view.setTransform(QTransform::fromScale(800 / shown.width(), 400 / shown.height()));
    }

    //! The observer above latitude 0, longitude 0, at \a distance body radii from the centre.
    void observeFrom(double distance)
    {
        observer.setPosition(QVector3D(float(distance * radius), 0, 0));
        grid->setObserver(&observer);
    }

    void redraw()
    {
        grid->setVisible(true);
        updater.update(MyTime());
    }

    //! Shows the body's bounds at \a pixels (width plus height) in the middle of the view.
    void showBoundsAt(double pixels)
    {
        const QRectF bounds = grid->getSceneBounds();
        const double scale = pixels / (bounds.width() + bounds.height());
        view.setSceneRect(
            QRectF(bounds.center() - QPointF(400 / scale, 200 / scale), QSizeF(800 / scale, 400 / scale)));
        view.setTransform(QTransform::fromScale(scale, scale));
    }

    //! The lines whose points all lie on one meridian of the map (x constant), with that x.
    QVector<QPolygonF> linesAtX(double x) const
    {
        QVector<QPolygonF> found;
        for (const QPolygonF& line : grid->getLines()) {
            if (std::all_of(line.begin(), line.end(), [x](const QPointF& p) { return std::abs(p.x() - x) < 1e-6; }))
                found.append(line);
        }
        return found;
    }
};

} // namespace

class tst_PlanetographicGrid : public QObject
{
    Q_OBJECT

private slots:
    void settings();
    void intervalsFollowThePixelSize_data();
    void intervalsFollowThePixelSize();
    void samplesFollowTheBodySizeOnScreen_data();
    void samplesFollowTheBodySizeOnScreen();
    void withoutObserverLinesAreWholeButForSeams();
    void cutAtTheObserversHorizon();
    void boundsOutOfViewEmptyTheGrid();
    void hiddenIsNotRedrawn();
    void pointsThatCannotBeProjectedAreLeftOut();
    void initNeedsAView();
    void rebuiltOnlyWhenAnInputChanges_data();
    void rebuiltOnlyWhenAnInputChanges();
    void paintedLikeAFreshGrid();
};

void tst_PlanetographicGrid::settings()
{
    BodyMap map;
    QCOMPARE(map.grid->getCurves().zValue(), 104.0);
    QVERIFY(!map.grid->getCurves().isVisible());
    QCOMPARE(map.grid->getCurves().scene(), static_cast<QGraphicsScene*>(&map.scene));
    QCOMPARE(map.grid->getUpdateTrigger(Carto::ZenithMode), Carto::TimeTrigger);
    QCOMPARE(map.grid->getUpdateFlags(Carto::SurfaceMode), 2);
    // A point of the surface, in the body frame.
    const QVector3D p = map.grid->toCartesian(0, 90);
    QVERIFY(std::abs(p.y() - radius) < 1e-3 && std::abs(p.x()) < 1e-3 && std::abs(p.z()) < 1e-3);
}

void tst_PlanetographicGrid::intervalsFollowThePixelSize_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("intervals");
    QTest::newRow("100 pixels") << 100 << 12;
    QTest::newRow("1000 pixels: at most 64") << 1000 << 64;
    QTest::newRow("511 pixels") << 511 << 63;
    QTest::newRow("512 pixels jumps to 64") << 512 << 64;
    QTest::newRow("16 pixels: the smallest drawn") << 16 << 2;
    QTest::newRow("15 pixels: nothing") << 15 << 0;
    QTest::newRow("no size") << 0 << 0;
}

void tst_PlanetographicGrid::intervalsFollowThePixelSize()
{
    QFETCH(int, pixelSize);
    QFETCH(int, intervals);
    QCOMPARE(PlanetographicGrid::intervalCount(pixelSize), intervals);
}

void tst_PlanetographicGrid::samplesFollowTheBodySizeOnScreen_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<int>("samples");
    QTest::newRow("about 100 pixels: 13 samples") << 101.5 << 13;
    QTest::newRow("about 1000 pixels: 65 samples") << 1000.5 << 65;
    QTest::newRow("about 15 pixels: nothing") << 15.5 << 0;
}

void tst_PlanetographicGrid::samplesFollowTheBodySizeOnScreen()
{
    QFETCH(double, pixels);
    QFETCH(int, samples);
    BodyMap map;
    map.showBoundsAt(pixels);
    map.redraw();
    if (samples == 0) {
        QVERIFY(map.grid->getLines().isEmpty());
        return;
    }
    // The first line is the meridian 0, whole from pole to pole.
    QCOMPARE(map.grid->getLines().first().size(), samples);
    QCOMPARE(map.grid->getLines().first().first(), QPointF(1, 1));
    QCOMPARE(map.grid->getLines().first().last(), QPointF(1, 0));
}

void tst_PlanetographicGrid::withoutObserverLinesAreWholeButForSeams()
{
    BodyMap map;
    // Turned by 5 degrees, no meridian lies on the seam.
    map.projection.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, 5));
    map.redraw();
    const auto& lines = map.grid->getLines();
    QVERIFY(!lines.isEmpty());
    for (const QPolygonF& line : lines) {
        QVERIFY(line.size() > 1);
        for (int i = 1; i < line.size(); ++i)
            QVERIFY2(std::abs(line[i].x() - line[i - 1].x()) <= 1.0, "a piece runs across the seam");
    }
    // Every meridian: one line of 65 samples from pole to pole (the poles' own longitude is
    // arbitrary, so only the points between them are looked at).
    for (int v = 0; v < 360; v += 10) {
        const double x = map.projection.project(QPointF(0, v)).x();
        int whole = 0;
        for (const QPolygonF& line : lines) {
            if (line.size() != 65)
                continue;
            bool onMeridian = true;
            for (int i = 1; i < line.size() - 1; ++i)
                onMeridian = onMeridian && std::abs(line[i].x() - x) < 1e-6;
            whole += onMeridian ? 1 : 0;
        }
        QVERIFY2(whole == 1, qPrintable(QStringLiteral("meridian %1").arg(v)));
    }
    // Every parallel from -80 to 80: two half circles that cover the map's width, cut at the seam.
    for (int latitude = -80; latitude <= 80; latitude += 10) {
        const double y = map.projection.project(QPointF(latitude, 0)).y();
        double covered = 0;
        for (const QPolygonF& line : lines) {
            if (std::all_of(line.begin(), line.end(), [y](const QPointF& p) { return std::abs(p.y() - y) < 1e-6; }))
                covered += line.boundingRect().width();
        }
        QVERIFY2(std::abs(covered - 2.0) < 1e-6, qPrintable(QStringLiteral("parallel %1").arg(latitude)));
    }
}

void tst_PlanetographicGrid::cutAtTheObserversHorizon()
{
    BodyMap map;
    map.observeFrom(3.0);
    map.redraw();
    // The meridian below the observer comes out of the horizon in the south and goes back
    // behind it in the north: one piece, from crossing to crossing.
    const auto meridian0 = map.linesAtX(1.0);
    QCOMPARE(meridian0.size(), 1);
    const double southEnd = 90.0 - 180.0 * meridian0.first().first().y();
    const double northEnd = 90.0 - 180.0 * meridian0.first().last().y();
    QVERIFY2(std::abs(southEnd + horizonAngle) < 1.0, qPrintable(QString::number(southEnd)));
    QVERIFY2(std::abs(northEnd - horizonAngle) < 1.0, qPrintable(QString::number(northEnd)));
    // The far side is not drawn: the meridian 180 lies wholly behind the body.
    QVERIFY(map.linesAtX(0.0).isEmpty());
    // No point drawn lies beyond the horizon (the crossings by a sample's width at most).
    for (const QPolygonF& line : map.grid->getLines()) {
        for (const QPointF& p : line) {
            const Geometry::GeoCoord g = map.projection.unproject(p);
            const double angle = std::acos(std::cos(qDegreesToRadians(g.x())) * std::cos(qDegreesToRadians(g.y())));
            QVERIFY2(qRadiansToDegrees(angle) < horizonAngle + 1.0,
                     qPrintable(QStringLiteral("%1 %2").arg(g.x()).arg(g.y())));
        }
    }
    // The equator goes behind the horizon on its first half and comes back on its second.
    QVector<QPolygonF> equator;
    for (const QPolygonF& line : map.grid->getLines()) {
        if (std::all_of(line.begin(), line.end(), [](const QPointF& p) { return std::abs(p.y() - 0.5) < 1e-6; }))
            equator.append(line);
    }
    QCOMPARE(equator.size(), 2);
    QVERIFY(std::abs(equator[0].last().x() - (1.0 + horizonAngle / 180.0)) < 0.01);
    QVERIFY(std::abs(equator[1].first().x() - (1.0 - horizonAngle / 180.0)) < 0.01);
}

void tst_PlanetographicGrid::boundsOutOfViewEmptyTheGrid()
{
    BodyMap map;
    map.redraw();
    QVERIFY(!map.grid->getLines().isEmpty());
    map.show(QRectF(3, 3, 2, 1));
    map.updater.update(MyTime());
    QVERIFY(map.grid->getLines().isEmpty());
    map.updater.update(MyTime());
    QVERIFY(map.grid->getLines().isEmpty());
    map.show(QRectF(0, 0, 2, 1));
    map.updater.update(MyTime());
    QVERIFY(!map.grid->getLines().isEmpty());
}

void tst_PlanetographicGrid::hiddenIsNotRedrawn()
{
    BodyMap map;
    map.redraw();
    const QVector<QPolygonF> drawn = map.grid->getLines();
    map.grid->setVisible(false);
    map.show(QRectF(3, 3, 2, 1));
    map.updater.update(MyTime());
    QCOMPARE(map.grid->getLines(), drawn);
    map.grid->setVisible(true);
    // Shown again: the old curves, until the next graphics pass.
    int nonEmpty = 0;
    for (QGraphicsItem* child : map.grid->getCurves().childItems()) {
        if (auto* path = dynamic_cast<QGraphicsPathItem*>(child))
            nonEmpty += path->path().isEmpty() ? 0 : 1;
    }
    QCOMPARE(nonEmpty, drawn.size());
    QVERIFY(map.grid->getCurves().isVisible());
}

void tst_PlanetographicGrid::pointsThatCannotBeProjectedAreLeftOut()
{
    BodyMap map;
    Geometry::setCurrentProjection(&map.holed);
    map.redraw();
    const auto& lines = map.grid->getLines();
    QVERIFY(!lines.isEmpty());
    for (const QPolygonF& line : lines) {
        QVERIFY(line.size() > 1);
        for (const QPointF& p : line)
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    }
    // The meridian 50 keeps only its point on the equator: a single point is no line.
    QVERIFY(map.linesAtX(map.projection.project(QPointF(0, 50)).x()).isEmpty());
    // The parallel 30 leaves the hole out and goes on across it.
    const double y = map.projection.project(QPointF(30, 0)).y();
    bool skipped = false;
    for (const QPolygonF& line : lines) {
        if (!std::all_of(line.begin(), line.end(), [y](const QPointF& p) { return std::abs(p.y() - y) < 1e-6; }))
            continue;
        for (int i = 1; i < line.size(); ++i) {
            if (line[i - 1].x() < map.projection.project(QPointF(0, 45)).x() &&
                line[i].x() > map.projection.project(QPointF(0, 55)).x())
                skipped = true;
        }
    }
    QVERIFY(skipped);
}

void tst_PlanetographicGrid::initNeedsAView()
{
    Geometry::EquirectangularProjection projection;
    Graphics::WorldScene scene(&projection);
    Geometry::Rotation rotation;
    PlanetographicGrid grid(radius, &rotation);
    QVERIFY_EXCEPTION_THROWN(grid.init(&scene, nullptr), MyException);
    QVERIFY_EXCEPTION_THROWN(grid.init(nullptr, nullptr), MyException);
}

using MapChange = std::function<void(BodyMap&)>;
Q_DECLARE_METATYPE(MapChange)

void tst_PlanetographicGrid::rebuiltOnlyWhenAnInputChanges_data()
{
    QTest::addColumn<MapChange>("change");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("nothing") << MapChange([](BodyMap&) {}) << false;
    QTest::newRow("hidden and shown again") << MapChange([](BodyMap& map) {
        map.grid->setVisible(false);
        map.updater.update(MyTime());
        map.grid->setVisible(true);
    }) << false;
    QTest::newRow("projection turned") << MapChange([](BodyMap& map) {
        map.projection.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, 5));
    }) << true;
    QTest::newRow("another projection") << MapChange([](BodyMap& map) { Geometry::setCurrentProjection(&map.holed); })
                                        << true;
    QTest::newRow("body turned") << MapChange([](BodyMap& map) {
        map.bodyRotation.setQuaternion(QQuaternion::fromAxisAndAngle(0, 0, 1, 1));
    }) << true;
    QTest::newRow("body frame moved") << MapChange([](BodyMap& map) { map.bodyFixed.setOffset(QVector3D(10, 0, 0)); })
                                      << true;
    QTest::newRow("observer given") << MapChange([](BodyMap& map) { map.observeFrom(3.0); }) << true;
    QTest::newRow("observer moved") << MapChange([](BodyMap& map) {
        map.observeFrom(3.0);
        map.updater.update(MyTime());
        map.observer.setPosition(QVector3D(float(4 * radius), 0, 0));
    }) << true;
    QTest::newRow("view zoomed") << MapChange([](BodyMap& map) { map.show(QRectF(0, 0, 1, 0.5)); }) << true;
    QTest::newRow("view panned") << MapChange([](BodyMap& map) { map.show(QRectF(0.25, 0, 2, 1)); }) << true;
    QTest::newRow("viewport resized") << MapChange([](BodyMap& map) { map.view.setFixedSize(400, 400); }) << true;
    QTest::newRow("moved while hidden") << MapChange([](BodyMap& map) {
        map.grid->setVisible(false);
        map.bodyRotation.setQuaternion(QQuaternion::fromAxisAndAngle(0, 0, 1, 1));
        map.updater.update(MyTime());
        map.grid->setVisible(true);
    }) << true;
}

void tst_PlanetographicGrid::rebuiltOnlyWhenAnInputChanges()
{
    QFETCH(MapChange, change);
    QFETCH(bool, rebuilt);
    BodyMap map;
    map.redraw();
    change(map);
    map.projection.calls = 0;
    map.holed.calls = 0;
    map.updater.update(MyTime());
    // A pass that keeps the lines projects the bounds' 31 points and nothing more.
    const int calls = map.projection.calls + map.holed.calls;
    if (rebuilt)
        QVERIFY2(calls > 1000, qPrintable(QString::number(calls)));
    else
        QCOMPARE(calls, 31);

    // Either way the lines are those a grid drawn from scratch in the same state has.
    PlanetographicGrid fresh(radius, &map.bodyRotation);
    fresh.setParentTransform(&map.bodyFixed);
    fresh.init(&map.scene, nullptr);
    if (map.grid->getObserver())
        fresh.setObserver(map.grid->getObserver());
    fresh.setVisible(true);
    fresh.updateGraphics(MyTime());
    QVERIFY(!fresh.getLines().isEmpty());
    QCOMPARE(map.grid->getLines(), fresh.getLines());
}

void tst_PlanetographicGrid::paintedLikeAFreshGrid()
{
    BodyMap map;
    map.observeFrom(3.0);
    map.projection.setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, 5));
    map.redraw();
    const RenderCheck::Tolerance tolerance;
    // Painted by the view, right after the lines were built and after passes that kept them.
    RENDER_CHECK(map.view.viewport()->grab().toImage(), QStringLiteral("planetographic-grid"), tolerance);
    for (int pass = 0; pass < 3; ++pass) {
        map.updater.update(MyTime());
        RENDER_CHECK(map.view.viewport()->grab().toImage(), QStringLiteral("planetographic-grid"), tolerance);
    }
}

QTEST_MAIN(tst_PlanetographicGrid)
#include "tst_PlanetographicGrid.moc"
