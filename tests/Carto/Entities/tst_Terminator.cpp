/*
 * Checks Terminator from its bare geometry up to the drawn picture. The static ring() and
 * poleSide() are tested on plain numbers, without a map. The other tests build an EarthMap, which
 * ties a projection, scene, updater and one-body project together, and follow a terminator through
 * it: createTerminator() first, then hanging the body in the transform tree, the body's init(),
 * setVisible(true), and an update at an instant, after which the surface's polygons or rendered
 * pixels are read. The current projection and coordinate system are global to the program, so each
 * map clears them when it goes.
 */
#include "Carto/Entities/Terminator.h"

#include "Carto/Entities/Body.h"
#include "Carto/Factory.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Geometry/ProjectableFrame.h"
#include "Geometry/RootTransform.h"
#include "Graphics/WorldScene.h"

#include "GeometryFakes.h"
#include "RenderCheck.h"
#include "ThrowsAndTimes.h"

#include <CommonGroundStation.h>
#include <CommonLineStyle.h>
#include <CommonProject.h>
#include <CommonSky.h>
#include <CommonVisibilityCircle.h>
#include <MyException.h>
#include <ProjectBuilder.h>

#include <QGraphicsView>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Orbiscan;
using Carto::Terminator;

namespace {

const double earthRadius = 6378.137;

// A ground station of the program's kind as far as the body reaches it: a frame that can be
// the root of the zenith view.
class RootStation : public CommonGroundStation, public Geometry::ProjectableFrame
{
public:
    // MessageHandler is a virtual base, so the most derived class has to construct it. The
    // arguments that CommonGroundStation would pass to it do not count here.
    explicit RootStation(CommonProject* project)
        : MessageHandler(QString())
        , CommonGroundStation(project)
    {
    }
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
};

// Replaces only the making of ground stations. The zenith test relies on it when it casts the
// builder's station to RootStation in order to make it the root.
class StationFactory : public Carto::Factory
{
public:
    CommonGroundStation* newGroundStation(CommonProject* project) override { return new RootStation(project); }
};

// An object that stays where it is put, hung in the tree by the test.
class Point : public Geometry::ProjectableFrame
{
public:
    void setParentTransform(Geometry::Transform* parent) override { translation_.setParent(parent); }
};

// The angle between two directions in radians, whatever their lengths. A null vector stays null
// when normalized, which gives a product of 0 and so an angle of pi/2.
double angleBetween(const QVector3D& a, const QVector3D& b)
{
    const double c = QVector3D::dotProduct(a.normalized(), b.normalized());
    // Rounding in the float vectors can put the product of two parallel directions slightly above
    // 1, where acos gives NaN. The clamp turns that into an angle of 0.
    return std::acos(qBound(-1.0, c, 1.0));
}

// Compared as part of the whole message, so it must match the thrown text character for character,
// including spaces and namespaces.
const char* const initSignature =
    "virtual void Orbiscan::Carto::Terminator::init(Orbiscan::Graphics::Scene*, Orbiscan::Carto::Updater*)";

// The Earth's surface view: a spherical Earth that does not turn, the root of an
// equirectangular map, and an object hung under the Earth's centre.
struct EarthMap
{
    // Members are built in the order they stand here and destroyed in reverse. The scene takes the
    // projection's address, the view the scene's and the builder the factory's, so each of these
    // must stay below the one it points to.
    Geometry::EquirectangularProjection projection;
    Graphics::WorldScene scene{&projection};
    // The body's planetographic grid takes the scene's view.
    QGraphicsView view{&scene};
    std::unique_ptr<Carto::Updater> updater;
    StationFactory factory;
    ProjectBuilder builder{&factory};
    Carto::Body* earth = nullptr;
    Point object;
    CommonVisibilityCircle circle{nullptr};

    // Leaves the map ready for createTerminator(), but nothing is initialised yet. The Earth rests
    // at the origin, and positions later given to the object are offsets from the Earth's centre.
    // The plain red fill is the colour that the solstice test looks for in its picture.
    explicit EarthMap(Carto::UpdatableMode mode = Carto::SurfaceMode)
        : updater(new Carto::Updater(mode))
    {
        Geometry::setCurrentProjection(&projection);
        builder.setTimeSpan(at("2024-01-01T00:00:00"), at("2024-01-02T00:00:00"));
        earth = dynamic_cast<Carto::Body*>(builder.addBody(QStringLiteral("Earth"), earthRadius));
        earth->setEphemerisMode(CommonBody::eEphemerisCustom);
        builder.setConstantPosition(earth, QVector3D());
        object.setParentTransform(earth->getTransform());
        circle.setFillColor(Qt::red);
        circle.setFillOpacity(100);
    }
    ~EarthMap()
    {
        // The global pointer refers to a member of this map, which is destroyed right after this
        // body, so it must be cleared first.
        Geometry::setCurrentProjection(nullptr);
        Geometry::setCurrentCoordSystem(nullptr);
    }

    // Makes the Earth the top of the tree and the reference of the surface view. Call it after
    // createTerminator(): the terminators get their scene and their place in the updater through
    // the body's init().
    void initAsReference()
    {
        earth->setReferenceMode(Carto::SurfaceMode);
        earth->setParentTransform(nullptr);
        earth->init(&scene, updater.get());
    }
};

} // namespace

// The class has no data members, so nothing passes from one test to the next except the global
// projection and coordinate system, which cleanup() resets.
class TestTerminator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void construction();
    void constructionWithoutCircle();
    void ring_data();
    void ring();
    void emptyRing_data();
    void emptyRing();
    void poleSide_data();
    void poleSide();
    void initErrors_data();
    void initErrors();
    void initPlacesAndRegisters();
    void zenithWithTheReferenceStation();
    void hiddenIsNotRecomputed();
    void satelliteAboveTheNorthPole();
    void sunsOwnTerminatorIsEmpty();
    void juneSolsticeFillsTheSouthernCap();
};

// Qt Test calls this after every test function and after every data row, including when a check
// has failed and the function returned early.
void TestTerminator::cleanup()
{
    Geometry::setCurrentProjection(nullptr);
    Geometry::setCurrentCoordSystem(nullptr);
}

void TestTerminator::construction()
{
    EarthMap map;
    CommonLineStyle* line = map.circle.getLineStyle();
    line->setColor(QColor(0, 255, 0));
    line->setWidth(3);
    // Blue at 40 differs from the red at 100 that EarthMap sets, so a match below shows that the
    // style comes from the circle as it stands at creation.
    map.circle.setFillColor(QColor(0, 0, 255));
    map.circle.setFillOpacity(40);
    Terminator* t = map.earth->createTerminator(&map.object, &map.circle, true);
    QCOMPARE(map.earth->getTerminators(), QList<Terminator*>{t});
    QVERIFY(t->isInverted());
    QCOMPARE(t->getBody(), map.earth);
    Graphics::SurfaceItem* surface = t->getSurface();
    QCOMPARE(surface->zValue(), 102.0);
    QVERIFY(!surface->isVisible());
    QVERIFY(!surface->scene());
    QCOMPARE(surface->getLineColor(), QColor(0, 255, 0));
    // QColor compares alpha too, so the opacity of 40 must not be folded into this colour.
    QCOMPARE(surface->getFillColor(), QColor(0, 0, 255));
    QCOMPARE(t->getUpdateTrigger(Carto::SkyMode), Carto::TimeTrigger);
    QCOMPARE(t->getUpdateFlags(Carto::ZenithMode), 2);
}

void TestTerminator::constructionWithoutCircle()
{
    EarthMap map;
    QCOMPARE(thrownText([&] { map.earth->createTerminator(&map.object, nullptr, false); }),
             QStringLiteral("Invalid CommonVisibilityCircle in Orbiscan::Carto::Terminator::Terminator(Orbiscan::"
                            "Carto::Body*, Orbiscan::Geometry::Projectable*, CommonVisibilityCircle*, bool)"));
    // The exception must leave the body without a half-made terminator in its list.
    QVERIFY(map.earth->getTerminators().isEmpty());
}

// The rows range from a small circle to nearly a great one: about 24.3 degrees of arc at 7000 km,
// 81.3 degrees at 42164 km, and just under 90 degrees for the distant Sun.
void TestTerminator::ring_data()
{
    QTest::addColumn<QVector3D>("object");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("low orbit over the equator") << QVector3D(7000, 0, 0) << false;
    QTest::newRow("high over the north pole") << QVector3D(0, 0, 42164) << false;
    QTest::newRow("oblique, inverted") << QVector3D(3000, -4000, 5000) << true;
    QTest::newRow("the Sun far away, inverted") << QVector3D(1.0e8f, 9.0e7f, 4.0e7f) << true;
}

void TestTerminator::ring()
{
    QFETCH(QVector3D, object);
    QFETCH(bool, inverted);
    const QVector<QVector3D> points = Terminator::ring(object, earthRadius, inverted);
    // 512 steps round the circle, with the first point repeated at the end to close it.
    QCOMPARE(points.size(), 513);
    QVERIFY((points.first() - points.last()).length() < 1e-2f);
    // The line of sight from the object touches the sphere where it meets the radius at a right
    // angle, so the arc from the point below the object to the ring has cosine radius / distance.
    // For 7000 km that is 6378.137 / 7000 = 0.911, or about 24.3 degrees.
    const double expected = std::acos(earthRadius / double(object.length()));
    // An inverted ring has the same size but lies round the point opposite the object, as the
    // night side does for the Sun.
    const QVector3D centre = inverted ? -object : object;
    for (const QVector3D& p : points) {
        QVERIFY(qAbs(p.length() - earthRadius) < 1e-2);
        QVERIFY2(qAbs(angleBetween(p, centre) - expected) < 1e-5, qPrintable(QString::number(angleBetween(p, centre))));
    }
    // The points go round: a quarter of the ring away is a quarter turn about the centre.
    const QVector3D a = points[0] - QVector3D::dotProduct(points[0], centre.normalized()) * centre.normalized();
    // 128 of 512 steps is a quarter of the ring. Taking away the part along the axis leaves the
    // offset from the axis, whose direction shows how far round the point is.
    const QVector3D b = points[128] - QVector3D::dotProduct(points[128], centre.normalized()) * centre.normalized();
    QVERIFY(qAbs(angleBetween(a, b) - M_PI / 2.0) < 1e-4);
}

// An object at or below the surface has no tangent circle, and values that are not finite must
// give no points rather than a ring of NaN.
void TestTerminator::emptyRing_data()
{
    QTest::addColumn<QVector3D>("object");
    QTest::addColumn<double>("radius");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("at the centre (the Sun's own)") << QVector3D(0, 0, 0) << earthRadius;
    QTest::newRow("inside the body") << QVector3D(1000, 0, 0) << earthRadius;
    // The limit itself counts as empty. The radius is 6000 because float holds it exactly, so
    // distance and radius are truly equal.
    QTest::newRow("on the surface") << QVector3D(0, 6000, 0) << 6000.0;
    // One NaN component makes the length NaN, and every ordering comparison with NaN is false, so
    // a plain test for distance <= radius would let this row through.
    QTest::newRow("not a number") << QVector3D(nan, 0, 7000) << earthRadius;
    // Here radius / distance is a harmless 0, but dividing the vector by its infinite length gives
    // NaN.
    QTest::newRow("infinitely far") << QVector3D(std::numeric_limits<float>::infinity(), 0, 0) << earthRadius;
    QTest::newRow("radius not a number") << QVector3D(7000, 0, 0) << double(nan);
}

void TestTerminator::emptyRing()
{
    QFETCH(QVector3D, object);
    QFETCH(double, radius);
    QVERIFY(Terminator::ring(object, radius, false).isEmpty());
    QVERIFY(Terminator::ring(object, radius, true).isEmpty());
}

// The side is 1 for the top of the map and 2 for the bottom. A z above 0 gives the top, anything
// else the bottom, and inversion swaps the two.
void TestTerminator::poleSide_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("side");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("north, visibility circle: top") << 100.0 << false << 1;
    QTest::newRow("north, terminator: bottom") << 100.0 << true << 2;
    QTest::newRow("south, visibility circle: bottom") << -100.0 << false << 2;
    QTest::newRow("south, terminator: top") << -100.0 << true << 1;
    QTest::newRow("equator, visibility circle: bottom") << 0.0 << false << 2;
    // Zero and NaN both fail z > 0, so they are treated like a southern object.
    QTest::newRow("not a number, visibility circle: bottom") << nan << false << 2;
    QTest::newRow("not a number, terminator: top") << nan << true << 1;
}

void TestTerminator::poleSide()
{
    QFETCH(double, z);
    QFETCH(bool, inverted);
    QFETCH(int, side);
    QCOMPARE(Terminator::poleSide(z, inverted), side);
}

void TestTerminator::initErrors_data()
{
    QTest::addColumn<bool>("object");
    QTest::addColumn<bool>("body");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");
    QTest::newRow("no object") << false << true << 0 << "Invalid Projectable in " + QLatin1String(initSignature);
    QTest::newRow("no body") << true << false << 0 << "Invalid Body in " + QLatin1String(initSignature);
}

void TestTerminator::initErrors()
{
    QFETCH(bool, object);
    QFETCH(bool, body);
    QFETCH(int, mode);
    QFETCH(QString, error);
    EarthMap map;
    Carto::Updater updater(static_cast<Carto::UpdatableMode>(mode));
    // Built directly, not through createTerminator(), so that the body can be null. The
    // constructor accepts a null body or object, and it is init() that refuses them.
    Terminator t(body ? map.earth : nullptr, object ? &map.object : nullptr, &map.circle, false);
    QCOMPARE(thrownText([&] { t.init(&map.scene, &updater); }), error);
    // A refused init() must leave no trace, neither in the updater nor in the scene.
    QVERIFY(!updater.isRegistered(&t));
    QVERIFY(!t.getSurface()->scene());
}

void TestTerminator::initPlacesAndRegisters()
{
    EarthMap map;
    Terminator* t = map.earth->createTerminator(&map.object, &map.circle, false);
    map.initAsReference();
    QVERIFY(map.updater->isRegistered(t));
    QCOMPARE(t->getSurface()->scene(), &map.scene);
    QCOMPARE(t->getParentTransform(), static_cast<Geometry::Transform*>(map.earth->getInnermostTranslation()));
}

// A body that carries the reference station of the zenith view does not get its terminators
// registered or placed in the scene, while a body without that station does.
void TestTerminator::zenithWithTheReferenceStation()
{
    EarthMap map(Carto::ZenithMode);
    auto* station = dynamic_cast<RootStation*>(
        map.builder.addGroundStation(QStringLiteral("Kourou"), map.earth, 5.2, -52.8, 10.0, QString()));
    QVERIFY(station);
    Terminator* t = map.earth->createTerminator(&map.object, &map.circle, false);
    map.earth->setParentTransform(nullptr);
    // The station becomes the root before the Earth is initialised, and the checks after init()
    // expect the Earth to have recognised it.
    station->setAsRoot(false);
    map.earth->init(&map.scene, map.updater.get());
    QVERIFY(map.earth->hasReferenceStation());
    QVERIFY(!map.updater->isRegistered(t));
    QVERIFY(!t->getSurface()->scene());

    // Another body of the zenith view draws its circles.
    EarthMap other(Carto::ZenithMode);
    // This Earth has no station and hangs below a separate root. Building the second map has also
    // replaced the current projection, so the first map's checks are all done above.
    Geometry::RootTransform top;
    Terminator* drawn = other.earth->createTerminator(&other.object, &other.circle, false);
    other.earth->setParentTransform(&top);
    top.setAsRoot();
    other.earth->init(&other.scene, other.updater.get());
    QVERIFY(other.updater->isRegistered(drawn));
}

// An update must skip the ring of a hidden terminator, keep its last polygons, and compute it
// again once it is shown.
void TestTerminator::hiddenIsNotRecomputed()
{
    EarthMap map;
    Terminator* t = map.earth->createTerminator(&map.object, &map.circle, false);
    map.initAsReference();
    map.object.setPosition(QVector3D(7000, 0, 0));
    map.updater->update(at("2024-01-01T00:00:00"));
    QVERIFY(t->getSurface()->getPolygons().isEmpty());

    t->setVisible(true);
    // The instant is the same as in the update before, so becoming visible must be enough to have
    // the ring computed, without the clock moving on.
    map.updater->update(at("2024-01-01T00:00:00"));
    const QList<QPolygonF> first = t->getSurface()->getPolygons();
    QVERIFY(!first.isEmpty());
    t->setVisible(false);
    // Both the object and the time change while the terminator is hidden, so unchanged polygons
    // can only mean that the ring was not recomputed.
    map.object.setPosition(QVector3D(0, 7000, 0));
    map.updater->update(at("2024-01-01T00:01:00"));
    QCOMPARE(t->getSurface()->getPolygons(), first);
    t->setVisible(true);
    map.updater->update(at("2024-01-01T00:01:00"));
    QVERIFY(t->getSurface()->getPolygons() != first);
    // Longitude 90 is the map's three-quarter line: the cap is centred there now.
    const QRectF bounds = t->getSurface()->getPolygons().first().boundingRect();
    // The cap reaches about 24.3 degrees either side of longitude 90, well clear of the map's edge
    // at 180, so the middle of its box is its centre. The tolerance of 1 percent of the width is
    // 3.6 degrees.
    QVERIFY2(qAbs(bounds.center().x() - map.projection.getWidth() * 0.75) < map.projection.getWidth() * 0.01,
             qPrintable(QString::number(bounds.center().x())));
}

void TestTerminator::satelliteAboveTheNorthPole()
{
    EarthMap map;
    Terminator* t = map.earth->createTerminator(&map.object, &map.circle, false);
    map.initAsReference();
    map.object.setPosition(QVector3D(0, 0, 42164));
    t->setVisible(true);
    map.updater->update(at("2024-01-01T00:00:00"));
    // A circle of latitude, filled up to the top edge of the map.
    const QList<QPolygonF> polygons = t->getSurface()->getPolygons();
    QVERIFY(!polygons.isEmpty());
    // A null rectangle takes no part in a union, so the top edge found below comes from the
    // polygons and not from this starting value.
    QRectF bounds;
    for (const QPolygonF& polygon : polygons)
        bounds |= polygon.boundingRect();
    QVERIFY(qAbs(bounds.top()) < 1e-6);
    // The ring lies 81.3 degrees from the pole, at latitude 8.7 north, or about 0.45 of the way
    // down the map. A fill towards the wrong pole would go beyond the middle.
    QVERIFY(bounds.bottom() < map.projection.getHeight() / 2.0);
    QVERIFY(qAbs(bounds.width() - map.projection.getWidth()) < 1e-3);
}

void TestTerminator::sunsOwnTerminatorIsEmpty()
{
    EarthMap map;
    auto* sun = dynamic_cast<Carto::Body*>(map.builder.project()->getSky()->getSun());
    QVERIFY(sun);
    sun->setEphemerisMode(CommonBody::eEphemerisCatalog);
    Geometry::RootTransform top;
    sun->setParentTransform(&top);
    top.setAsRoot();
    // The Sun is both body and object, so its offset from the centre is zero and ring() gives no
    // points.
    Terminator* t = sun->createTerminator(sun, &map.circle, true);
    sun->init(&map.scene, map.updater.get());
    t->setVisible(true);
    map.updater->update(at("2024-06-21T00:00:00"));
    QVERIFY(t->getSurface()->getPolygons().isEmpty());
}

void TestTerminator::juneSolsticeFillsTheSouthernCap()
{
    EarthMap map;
    auto* sun = dynamic_cast<Carto::Body*>(map.builder.project()->getSky()->getSun());
    QVERIFY(sun);
    sun->setEphemerisMode(CommonBody::eEphemerisCatalog);
    // Replaces the fixed place at the origin that EarthMap gave the Earth, so that the Sun's
    // direction follows from the date.
    map.earth->setEphemerisMode(CommonBody::eEphemerisCatalog);
    // The Sun and the top-level bodies hang at the top of the tree; the Earth is the root.
    Geometry::RootTransform top;
    sun->setParentTransform(&top);
    // initAsReference() does not serve here, because it detaches the Earth from its parent, while
    // the Sun and the Earth must share one tree for one to be placed relative to the other.
    map.earth->setParentTransform(&top);
    map.earth->setReferenceMode(Carto::SurfaceMode);
    Terminator* t = map.earth->createTerminator(sun, &map.circle, true);
    sun->init(&map.scene, map.updater.get());
    map.earth->init(&map.scene, map.updater.get());
    t->setVisible(true);
    // At the June solstice the Sun stands about 23.4 degrees north, so latitudes beyond about 66.6
    // degrees are lit all round in the north and dark all round in the south. The result does not
    // depend on how far the Earth has turned.
    map.updater->update(at("2026-06-21T08:24:00"));

    // One pixel for each degree of longitude and latitude.
    const QSize size(360, 180);
    const QImage image = RenderCheck::renderScene(map.scene, map.scene.sceneRect(), size, Qt::white);
    auto isNight = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        // Low green and blue tell the red fill from the white background, whose red is just as
        // high.
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    // Rows 5 from the top and from the bottom: latitudes 85 N and 85 S.
    int northNight = 0;
    int southNight = 0;
    // Samples x = 5, 15, ... 355, which makes 36 columns, the 360 / 10 expected below.
    for (int x = 5; x < size.width(); x += 10) {
        northNight += isNight(x, 5) ? 1 : 0;
        southNight += isNight(x, size.height() - 6) ? 1 : 0;
    }
    // The picture is saved before the comparisons because a failed QCOMPARE returns from the
    // function at once.
    if (northNight != 0 || southNight != size.width() / 10) {
        QDir().mkpath(RenderCheck::failureDirectory());
        image.save(RenderCheck::failureDirectory() + QStringLiteral("/terminator-june-solstice.png"));
    }
    QCOMPARE(northNight, 0);
    QCOMPARE(southNight, size.width() / 10);
}

// The graphics view is a widget and needs the application object that this macro creates before it
// runs the tests.
QTEST_MAIN(TestTerminator)
#include "tst_Terminator.moc"
