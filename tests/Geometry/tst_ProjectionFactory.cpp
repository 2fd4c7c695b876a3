/*
 * Checks what the projection factory hands out: which names it accepts, the state a new map starts
 * in, and which scene points lie on the map. Tests with a _data twin run once per row of that
 * table, the others once. The factory returns raw pointers without a parent, so each test that
 * creates a map must free it, mostly through a unique_ptr. The global currentProjection is shared
 * by two of the tests; the one that sets it also puts null back.
 */
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Geometry/ProjectionFactory.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

using namespace Orbiscan::Geometry;

class TestProjectionFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Declared first because Qt Test runs the slots in declaration order: it then sees the value
    // from program start, not the null that currentProjectionIsNotOwned puts back.
    void currentProjectionStartsNull();
    void createByName_data();
    void createByName();
    void newProjectionState_data();
    void newProjectionState();
    void currentProjectionIsNotOwned();
    void backgroundIsSolidBlack();
    void onMap_data();
    void onMap();
};

void TestProjectionFactory::currentProjectionStartsNull()
{
    QVERIFY(currentProjection == nullptr);
}

void TestProjectionFactory::createByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("Equirectangular") << QStringLiteral("Equirectangular") << true << 2.0 << 1.0;
    QTest::newRow("Mercator") << QStringLiteral("Mercator") << true << 1.0 << 1.0;
    QTest::newRow("Polar") << QStringLiteral("Polar") << true << 2.0 << 1.0;
    QTest::newRow("Azimuthal") << QStringLiteral("Azimuthal") << true << 1.0 << 1.0;
    // The lookup must match the name exactly: another case, a blank at either end or an empty
    // string all give null. The sizes in these rows are fillers, because createByName returns
    // before comparing them.
    QTest::newRow("polar in lower case") << QStringLiteral("polar") << false << 0.0 << 0.0;
    QTest::newRow("mercator in lower case") << QStringLiteral("mercator") << false << 0.0 << 0.0;
    QTest::newRow("Mercator followed by a blank") << QStringLiteral("Mercator ") << false << 0.0 << 0.0;
    QTest::newRow("blank before Equirectangular") << QStringLiteral(" Equirectangular") << false << 0.0 << 0.0;
    QTest::newRow("empty name") << QString() << false << 0.0 << 0.0;
    QTest::newRow("unknown name") << QStringLiteral("Robinson") << false << 0.0 << 0.0;
}

void TestProjectionFactory::createByName()
{
    QFETCH(QString, name);
    QFETCH(bool, created);
    QFETCH(double, width);
    QFETCH(double, height);
    // The temporary factory is gone after this statement, so everything tested below also shows
    // that a map outlives its factory.
    const std::unique_ptr<Projection> projection(ProjectionFactory().createProjection(name, ProjectionParameters()));
    QCOMPARE(projection != nullptr, created);
    // A refused name gives a null pointer, which the calls below would dereference.
    if (!created)
        return;
    QCOMPARE(projection->getName(), name);
    QCOMPARE(projection->getWidth(), width);
    QCOMPARE(projection->getHeight(), height);
    // The centre is the middle of the scene: a map of 2 by 1 gives (1, 0.5), one of 1 by 1 gives
    // (0.5, 0.5).
    QCOMPARE(projection->getCentre(), QPointF(width / 2, height / 2));
    // A parent could delete the map while the unique_ptr still holds it.
    QVERIFY(projection->parent() == nullptr);
}

void TestProjectionFactory::newProjectionState_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Equirectangular") << QStringLiteral("Equirectangular");
    QTest::newRow("Mercator") << QStringLiteral("Mercator");
}

void TestProjectionFactory::newProjectionState()
{
    QFETCH(QString, name);
    const std::unique_ptr<Projection> projection(ProjectionFactory().createProjection(name, ProjectionParameters()));
    // The spy is attached after construction, so it counts only signals caused by the calls below,
    // including the setter.
    QSignalSpy spy(projection.get(), &Projection::sigParametersChanged);
    // Concrete maps add no meta-object of their own.
    QCOMPARE(QString::fromLatin1(projection->metaObject()->className()),
             QStringLiteral("Orbiscan::Geometry::Projection"));
    QCOMPARE(projection->orientation(), QQuaternion(1, 0, 0, 0));
    QCOMPARE(projection->centreLongitude(), 0.0);
    QVERIFY(projection->isCylindrical());
    QVERIFY(!projection->isSpherical());
    QVERIFY(projection->canMoveCentre());
    // For these two maps the setter has no effect: the answer stays true and no change signal is
    // sent.
    projection->setCanMoveCentre(false);
    QVERIFY(projection->canMoveCentre());
    QCOMPARE(projection->horizontalAxisName(), QStringLiteral("Longitude"));
    QCOMPARE(projection->verticalAxisName(), QStringLiteral("Latitude"));
    QCOMPARE(spy.count(), 0);
}

void TestProjectionFactory::currentProjectionIsNotOwned()
{
    // A QPointer turns null when its object is deleted, which is how the test sees whether
    // clearing the current projection destroyed the map.
    QPointer<Projection> projection(
        ProjectionFactory().createProjection(QStringLiteral("Mercator"), ProjectionParameters()));
    setCurrentProjection(projection);
    QCOMPARE(currentProjection, projection.data());
    setCurrentProjection(nullptr);
    QVERIFY(currentProjection == nullptr);
    QVERIFY(!projection.isNull());
    // The global never took ownership, so the map is freed by hand, after the global has stopped
    // pointing at it.
    delete projection.data();
}

void TestProjectionFactory::backgroundIsSolidBlack()
{
    const std::unique_ptr<Projection> projection(
        ProjectionFactory().createProjection(QStringLiteral("Equirectangular"), ProjectionParameters()));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block destroys the painter before the pixels are read, so painting on the
        // image has ended by then.
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        // The rectangle covers pixels 2 to 5 both ways, so (4, 4) lies inside it and (0, 0) must
        // keep the white fill.
        projection->paintBackground(&painter, QRectF(2, 2, 4, 4));
    }
    QCOMPARE(image.pixel(4, 4), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
}

void TestProjectionFactory::onMap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mirrored"); // inside the longitude-reversing decorator of the sky views
    QTest::addColumn<QPointF>("scene");
    QTest::addColumn<bool>("onMap");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("equirectangular, the middle") << "Equirectangular" << false << QPointF(1.0, 0.5) << true;
    // The edges belong to the map: both extreme corners count, while 1e-9 to the left of it is
    // already outside, so there is no tolerance.
    QTest::newRow("equirectangular, the top-left corner") << "Equirectangular" << false << QPointF(0, 0) << true;
    QTest::newRow("equirectangular, the bottom-right corner") << "Equirectangular" << false << QPointF(2, 1) << true;
    QTest::newRow("equirectangular, just left of the map")
        << "Equirectangular" << false << QPointF(-1e-9, 0.5) << false;
    QTest::newRow("equirectangular, beyond the right edge") << "Equirectangular" << false << QPointF(2.3, 0.5) << false;
    QTest::newRow("equirectangular, below the map") << "Equirectangular" << false << QPointF(1.0, 1.2) << false;
    // Ordered comparisons with NaN are false, so a test that only looks for values below or above
    // the limits would accept this point.
    QTest::newRow("equirectangular, not a number") << "Equirectangular" << false << QPointF(nan, 0.5) << false;
    QTest::newRow("mercator, the side band") << "Mercator" << false << QPointF(-0.4, 0.5) << false;
    QTest::newRow("mercator, on the map") << "Mercator" << false << QPointF(0.9, 0.1) << true;
    QTest::newRow("sky, mirrored equirectangular, beyond the right edge")
        << "Equirectangular" << true << QPointF(2.5, 0.5) << false;
    QTest::newRow("sky, mirrored equirectangular, on the map")
        << "Equirectangular" << true << QPointF(1.5, 0.5) << true;
    // The polar map is two discs of radius 0.5 around (0.5, 0.5) and (1.5, 0.5). They touch at
    // (1.0, 0.5), exactly 0.5 from both centres, while (1.0, 0.1) is about 0.64 from either and so
    // lies in the gap.
    QTest::newRow("polar, the north pole") << "Polar" << false << QPointF(0.5, 0.5) << true;
    QTest::newRow("polar, the rim of the south disc") << "Polar" << false << QPointF(1.5, 0.0) << true;
    QTest::newRow("polar, where the discs touch") << "Polar" << false << QPointF(1.0, 0.5) << true;
    QTest::newRow("polar, between the discs") << "Polar" << false << QPointF(1.0, 0.1) << false;
    QTest::newRow("polar, a corner of the scene") << "Polar" << false << QPointF(0.05, 0.05) << false;
    QTest::newRow("polar, mirrored, between the discs") << "Polar" << true << QPointF(1.0, 0.9) << false;
    // The azimuthal map is one disc of radius 0.5 around (0.5, 0.5). The rim counts as inside;
    // (0.95, 0.1) is about 0.60 away and does not.
    QTest::newRow("azimuthal, the zenith") << "Azimuthal" << false << QPointF(0.5, 0.5) << true;
    QTest::newRow("azimuthal, the rim") << "Azimuthal" << false << QPointF(1.0, 0.5) << true;
    QTest::newRow("azimuthal, a corner beyond the rim") << "Azimuthal" << false << QPointF(0.95, 0.1) << false;
    QTest::newRow("azimuthal, a point pushed far out") << "Azimuthal" << false << QPointF(5.5, 0.5) << false;
}

void TestProjectionFactory::onMap()
{
    QFETCH(QString, name);
    QFETCH(bool, mirrored);
    QFETCH(QPointF, scene);
    QFETCH(bool, onMap);
    ProjectionFactory factory;
    std::unique_ptr<Projection> projection(factory.createProjection(name, ProjectionParameters()));
    QVERIFY(projection);
    // release() empties the pointer before reset() stores the decorator. With get() instead,
    // reset() would delete the map that the decorator has just taken over.
    if (mirrored)
        projection.reset(factory.createReverseLongitudeDecorator(projection.release()));
    QCOMPARE(projection->isOnMap(SceneCoord(scene)), onMap);
}

QTEST_MAIN(TestProjectionFactory)
#include "tst_ProjectionFactory.moc"
