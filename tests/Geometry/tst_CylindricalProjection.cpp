#include "ProjectionChecks.h"
#include "SeamRings.h"

#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Geometry/ProjectionFactory.h"
#include <MathTools.h>

#include <QPainterPath>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace Orbiscan::Geometry;

using ProjectionChecks::near;

namespace {

// PROJ's cct gives plane coordinates on the unit sphere (+proj=eqc +R=1, +proj=merc +R=1,
// centre longitude c as +lon_0=-c); these bring them onto our scenes.
QPointF eqcToScene(double x, double y)
{
    return QPointF((x + PI) / PI, (PI / 2.0 - y) / PI);
}

QPointF mercToScene(double x, double y)
{
    return QPointF((x + PI) / (2.0 * PI), 0.5 - y / (2.0 * PI));
}

std::unique_ptr<Projection> makeMap(const QString& name, double centre = 0.0)
{
    std::unique_ptr<Projection> map(ProjectionFactory().createProjection(name, ProjectionParameters()));
    if (map && centre != 0.0)
        map->setOrientation(QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, float(centre)));
    return map;
}

QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

QString show(const QPolygonF& polygon)
{
    QStringList points;
    for (const QPointF& p : polygon)
        points << QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 12).arg(p.y(), 0, 'g', 12);
    return QLatin1Char('[') + points.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString show(const QList<QPolygonF>& pieces)
{
    QStringList texts;
    for (const QPolygonF& piece : pieces)
        texts << show(piece);
    return texts.join(QStringLiteral(" | "));
}

bool samePieces(const QList<QPolygonF>& got, const QList<QPolygonF>& want, double tolerance)
{
    if (got.size() != want.size())
        return false;
    for (int i = 0; i < got.size(); ++i) {
        if (got.at(i).size() != want.at(i).size())
            return false;
        for (int j = 0; j < got.at(i).size(); ++j) {
            if (!near(got.at(i).at(j), want.at(i).at(j), tolerance))
                return false;
        }
    }
    return true;
}

// Equirectangular scene point of (lat, lon) at centre 0, from the plate carree's definition.
QPointF plate(double lat, double lon)
{
    return QPointF((180.0 + lon) / 180.0, (90.0 - lat) / 180.0);
}

QVector<QPointF> parallel(double lat)
{
    QVector<QPointF> ring;
    for (int lon = -170; lon <= 170; lon += 20)
        ring << QPointF(lat, lon);
    return ring;
}

// Shoelace area, signed: the integral of the winding number over the plane.
double signedArea(const QPolygonF& polygon)
{
    double twice = 0.0;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon.at(i);
        const QPointF& b = polygon.at(i + 1 < polygon.size() ? i + 1 : 0);
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2.0;
}

double signedArea(const QList<QPolygonF>& pieces, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += signedArea(pieces.at(i));
    return sum;
}

QRectF bounds(const QList<QPolygonF>& pieces, int from, int to)
{
    QRectF r;
    for (int i = from; i < to; ++i)
        r = r.isNull() ? pieces.at(i).boundingRect() : r.united(pieces.at(i).boundingRect());
    return r;
}

bool nearRect(const QRectF& a, const QRectF& b, double tolerance)
{
    return near(a.topLeft(), b.topLeft(), tolerance) && near(a.bottomRight(), b.bottomRight(), tolerance);
}

// The cut as the framework's painter paths make it: the polygon less the rectangle beyond the
// map's right edge, then the polygon less the map, moved back by one width. A polygon takes a
// point that is not finite into the painter path as it stands, and the clip then fails (Qt 5.15
// crashes): the reference is that of the polygon without such points.
QList<QPolygonF> painterPathCut(const QPolygonF& polygon, double w, double h)
{
    QPolygonF finite;
    for (const QPointF& p : polygon) {
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            finite << p;
    }
    QPainterPath map;
    map.addRect(0.0, 0.0, w, h);
    QPainterPath beyond;
    beyond.addRect(w, 0.0, w, h);
    QPainterPath shape;
    shape.addPolygon(finite);
    QList<QPolygonF> pieces = shape.subtracted(beyond).toSubpathPolygons();
    pieces.append(shape.subtracted(map).toSubpathPolygons(QTransform::fromTranslate(-w, 0.0)));
    return pieces;
}

// The part of a polygon strictly on one side of the line x = edge, by Sutherland and Hodgman's
// clip against that open half-plane. It keeps every winding number on its side (the edges it
// adds run along the line and enclose nothing), so its signed area is the area on that side of
// a ring whose winding numbers are 0 and 1; edges that lie on the line are dropped, so its
// bounds are those of the area.
QPolygonF halfPlane(const QPolygonF& polygon, double edge, bool left)
{
    const auto inside = [edge, left](const QPointF& p) { return left ? p.x() < edge : p.x() > edge; };
    QPolygonF out;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon.at(i);
        const QPointF& b = polygon.at(i + 1 < polygon.size() ? i + 1 : 0);
        if (inside(a))
            out << a;
        if (inside(a) != inside(b)) {
            const double t = (edge - a.x()) / (b.x() - a.x());
            out << QPointF(edge, a.y() + t * (b.y() - a.y()));
        }
    }
    return out;
}

// The polygon with its points on a grid of 2^-40 (about 1e-12) of a scene unit, less its
// spikes (a point where the outline turns back along itself): what encloses no area, so that
// the bounds are those of the area. The Mercator map puts latitudes past its limit 8e-16 above
// its top edge; a pole cap along that edge and a slit over the pole run out along the edge and
// back on those points, which on the grid is a spike.
QPolygonF area(const QPolygonF& polygon)
{
    const double grid = std::ldexp(1.0, 40);
    const auto turnsBack = [](const QPointF& a, const QPointF& b, const QPointF& c) {
        const QPointF u = b - a;
        const QPointF v = c - b;
        return u.x() * v.y() - u.y() * v.x() == 0.0 && u.x() * v.x() + u.y() * v.y() <= 0.0;
    };
    QVector<QPointF> out;
    for (const QPointF& p : polygon) {
        const QPointF q(std::round(p.x() * grid) / grid, std::round(p.y() * grid) / grid);
        while (!out.isEmpty() &&
               (out.last() == q || (out.size() >= 2 && turnsBack(out.at(out.size() - 2), out.last(), q))))
            out.removeLast();
        out << q;
    }
    // The same where the outline closes.
    for (bool changed = true; changed && out.size() >= 3;) {
        if (out.first() == out.last() || turnsBack(out.at(out.size() - 2), out.last(), out.first()))
            out.removeLast();
        else if (turnsBack(out.last(), out.first(), out.at(1)))
            out.removeFirst();
        else
            changed = false;
    }
    return QPolygonF(out);
}

// Length of a piece's outline that runs along the vertical line x (a side of the map).
double lengthOnLine(const QPolygonF& piece, double x)
{
    double length = 0.0;
    for (int i = 0; i < piece.size(); ++i) {
        const QPointF& a = piece.at(i);
        const QPointF& b = piece.at(i + 1 < piece.size() ? i + 1 : 0);
        if (std::abs(a.x() - x) <= 1e-12 && std::abs(b.x() - x) <= 1e-12)
            length += std::abs(b.y() - a.y());
    }
    return length;
}

// A comb on the map's west side whose teeth reach east across the seam.
QVector<QPointF> comb(int teeth)
{
    QVector<QPointF> ring;
    ring << QPointF(-30, 160);
    for (int k = 0; k < teeth; ++k) {
        const double south = -30.0 + 60.0 * k / teeth;
        const double north = south + 30.0 / teeth;
        ring << QPointF(south, 170) << QPointF(south, -170 + 2 * k) << QPointF(north, -170 + 2 * k)
             << QPointF(north, 170);
    }
    ring << QPointF(30, 170) << QPointF(30, 160);
    return ring;
}

} // namespace

class TestCylindricalProjection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void project_data();
    void project();
    void unproject_data();
    void unproject();
    void roundTrip_data();
    void roundTrip();
    void mercatorLimit();
    void sceneDirection_data();
    void sceneDirection();
    void cutSegment_data();
    void cutSegment();
    void cutSegmentAcceptsNullOutputs();
    void projectPolyline_data();
    void projectPolyline();
    void longPolylineAgreesPointByPoint_data();
    void longPolylineAgreesPointByPoint();
    void projectPolygon_data();
    void projectPolygon();
    void projectPolygonSplit_data();
    void projectPolygonSplit();
    void splitMatchesPainterPaths_data();
    void splitMatchesPainterPaths();
    void splitKeepsEachSide_data();
    void splitKeepsEachSide();
    void moveCentre_data();
    void moveCentre();
    void successiveDragsCompose();
    void setOrientation_data();
    void setOrientation();
    void refusedOrientation_data();
    void refusedOrientation();
};

void TestCylindricalProjection::project_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<double>("centre");
    QTest::addColumn<QPointF>("geo");
    QTest::addColumn<QPointF>("scene");

    const QString eq = EquirectangularProjection::NAME;
    const QString merc = MercatorProjection::NAME;
    QTest::newRow("equirectangular origin") << eq << 0.0 << QPointF(0, 0) << QPointF(1, 0.5);
    QTest::newRow("equirectangular antimeridian east goes to the left edge")
        << eq << 0.0 << QPointF(0, 180) << QPointF(0, 0.5);
    QTest::newRow("equirectangular antimeridian west") << eq << 0.0 << QPointF(0, -180) << QPointF(0, 0.5);
    QTest::newRow("equirectangular north pole") << eq << 0.0 << QPointF(90, 0) << QPointF(1, 0);
    QTest::newRow("lat -89.99995 clamps to the bottom edge")
        << eq << 0.0 << QPointF(-89.99995, 10) << QPointF(190.0 / 180.0, 1);
    QTest::newRow("lat 89.99995 clamps to the top edge")
        << eq << 0.0 << QPointF(89.99995, -10) << QPointF(170.0 / 180.0, 0);
    QTest::newRow("equirectangular centre 20, lon 170 wraps to 10")
        << eq << 20.0 << QPointF(0, 170) << QPointF(10.0 / 180.0, 0.5);
    QTest::newRow("equirectangular centre 20 (cct)")
        << eq << 20.0 << QPointF(10, 170) << eqcToScene(-2.967059728390, 0.174532925199);
    QTest::newRow("equirectangular centre 20, south-west (cct)")
        << eq << 20.0 << QPointF(-45, -100) << eqcToScene(-1.396263401595, -0.785398163397);
    QTest::newRow("equirectangular centre -90") << eq << -90.0 << QPointF(30, -90) << QPointF(0, 60.0 / 180.0);

    QTest::newRow("mercator origin") << merc << 0.0 << QPointF(0, 0) << QPointF(0.5, 0.5);
    QTest::newRow("mercator lat 45 (cct)") << merc << 0.0 << QPointF(45, 0) << mercToScene(0, 0.881373587020);
    QTest::newRow("mercator lat 60 (cct)") << merc << 0.0 << QPointF(60, 0) << mercToScene(0, 1.316957896925);
    QTest::newRow("mercator lat -30 (cct)") << merc << 0.0 << QPointF(-30, 0) << mercToScene(0, -0.549306144334);
    QTest::newRow("mercator lat 80 (cct)") << merc << 0.0 << QPointF(80, 0) << mercToScene(0, 2.436246053716);
    QTest::newRow("mercator lat 15 lon 90 (cct)")
        << merc << 0.0 << QPointF(15, 90) << mercToScene(1.570796326795, 0.264842247761);
    QTest::newRow("mercator lat -60 lon -170 (cct)")
        << merc << 0.0 << QPointF(-60, -170) << mercToScene(-2.967059728390, -1.316957896925);
    QTest::newRow("mercator limit latitude is the top edge")
        << merc << 0.0 << QPointF(85.0511287798, 0) << QPointF(0.5, 0);
    QTest::newRow("mercator lat 89 clamps to the top edge") << merc << 0.0 << QPointF(89, 0) << QPointF(0.5, 0);
    QTest::newRow("mercator lat 90 clamps to the top edge") << merc << 0.0 << QPointF(90, 0) << QPointF(0.5, 0);
    QTest::newRow("mercator lat -90 clamps to the bottom edge") << merc << 0.0 << QPointF(-90, 0) << QPointF(0.5, 1);
    QTest::newRow("mercator antimeridian goes to the left edge") << merc << 0.0 << QPointF(0, 180) << QPointF(0, 0.5);
    QTest::newRow("mercator centre 20, lon 170 wraps (cct)")
        << merc << 20.0 << QPointF(0, 170) << mercToScene(-2.967059728390, 0);
    QTest::newRow("mercator centre 20, lat 10 lon -170 (cct)")
        << merc << 20.0 << QPointF(10, -170) << mercToScene(-2.617993877991, 0.175425829652);
    QTest::newRow("mercator centre 20, origin (cct)")
        << merc << 20.0 << QPointF(0, 0) << mercToScene(0.349065850399, 0);
}

void TestCylindricalProjection::project()
{
    QFETCH(QString, map);
    QFETCH(double, centre);
    QFETCH(QPointF, geo);
    QFETCH(QPointF, scene);
    const auto projection = makeMap(map, centre);
    QVERIFY(projection);
    const QPointF got = projection->project(geo);
    // A centre travels through a single-precision quaternion: about 1e-5 degrees.
    QVERIFY2(near(got, scene, centre == 0.0 ? 1e-12 : 1e-6), qPrintable(show(poly({got}))));
}

void TestCylindricalProjection::unproject_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<double>("centre");
    QTest::addColumn<QPointF>("scene");
    QTest::addColumn<QPointF>("geo");

    const QString eq = EquirectangularProjection::NAME;
    const QString merc = MercatorProjection::NAME;
    QTest::newRow("equirectangular centre") << eq << 0.0 << QPointF(1, 0.5) << QPointF(0, 0);
    QTest::newRow("equirectangular top left corner") << eq << 0.0 << QPointF(0, 0) << QPointF(90, -180);
    QTest::newRow("equirectangular centre 20 gives -190, not wrapped")
        << eq << 20.0 << QPointF(10.0 / 180.0, 0.5) << QPointF(0, -190);
    QTest::newRow("mercator centre") << merc << 0.0 << QPointF(0.5, 0.5) << QPointF(0, 0);
    QTest::newRow("mercator top edge is the limit latitude (cct)")
        << merc << 0.0 << QPointF(0.5, 0) << QPointF(85.051128779807, 0);
    QTest::newRow("mercator bottom edge") << merc << 0.0 << QPointF(0.5, 1) << QPointF(-85.051128779807, 0);
    QTest::newRow("mercator lat 45 (cct)") << merc << 0.0 << mercToScene(0, 0.881373587020) << QPointF(45, 0);
    QTest::newRow("mercator centre 20, left edge") << merc << 20.0 << QPointF(0, 0.5) << QPointF(0, -200);
}

void TestCylindricalProjection::unproject()
{
    QFETCH(QString, map);
    QFETCH(double, centre);
    QFETCH(QPointF, scene);
    QFETCH(QPointF, geo);
    const auto projection = makeMap(map, centre);
    const QPointF got = projection->unproject(scene);
    QVERIFY2(near(got, geo, 1e-5), qPrintable(show(poly({got}))));
}

void TestCylindricalProjection::roundTrip_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<double>("centre");
    for (const QString& map : {EquirectangularProjection::NAME, MercatorProjection::NAME}) {
        for (double centre : {0.0, 20.0, -90.0, 135.5, 180.0}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 centre %2").arg(map).arg(centre))) << map << centre;
        }
    }
}

void TestCylindricalProjection::roundTrip()
{
    QFETCH(QString, map);
    QFETCH(double, centre);
    const auto projection = makeMap(map, centre);
    for (double lat = -80.0; lat <= 80.0; lat += 10.0) {
        for (double lon = -175.0; lon <= 175.0; lon += 12.5) {
            const QPointF back = projection->unproject(projection->project(QPointF(lat, lon)));
            // The same meridian may come back a whole turn away.
            const double dLon = std::remainder(back.y() - lon, 360.0);
            QVERIFY2(std::abs(back.x() - lat) < 1e-9 && std::abs(dLon) < 1e-9,
                     qPrintable(QStringLiteral("(%1, %2) came back as (%3, %4)")
                                    .arg(lat)
                                    .arg(lon)
                                    .arg(back.x(), 0, 'g', 15)
                                    .arg(back.y(), 0, 'g', 15)));
        }
    }
}

void TestCylindricalProjection::mercatorLimit()
{
    QVERIFY(std::abs(MercatorProjection::LATITUDE_LIMIT * 180.0 / PI - 85.0511287798) < 1e-9);
}

void TestCylindricalProjection::sceneDirection_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<QVector2D>("direction");
    QTest::newRow("seam crossing west to east") << QPointF(1.9, 0.5) << QPointF(0.1, 0.5) << QVector2D(1, 0);
    QTest::newRow("seam crossing east to west") << QPointF(0.1, 0.5) << QPointF(1.9, 0.5) << QVector2D(-1, 0);
    QTest::newRow("within the map") << QPointF(1, 0.5) << QPointF(1.5, 0.5) << QVector2D(1, 0);
    QTest::newRow("diagonal across the seam")
        << QPointF(0.1, 0.2) << QPointF(1.9, 0.4) << QVector2D(-1, 1).normalized();
    QTest::newRow("straight down") << QPointF(0.3, 0.2) << QPointF(0.3, 0.9) << QVector2D(0, 1);
}

void TestCylindricalProjection::sceneDirection()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(QVector2D, direction);
    const auto projection = makeMap(EquirectangularProjection::NAME);
    const QVector2D got = projection->sceneDirection(a, b);
    QVERIFY2((got - direction).length() < 1e-6f, qPrintable(QStringLiteral("(%1, %2)").arg(got.x()).arg(got.y())));
}

void TestCylindricalProjection::cutSegment_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<bool>("crosses");
    QTest::addColumn<QPointF>("edgeA");
    QTest::addColumn<QPointF>("edgeB");
    QTest::addColumn<double>("t");

    const QString eq = EquirectangularProjection::NAME;
    const QPointF untouched(-7, -7);
    QTest::newRow("seam crossing west to east, halfway")
        << eq << QPointF(1.9, 0.5) << QPointF(0.1, 0.5) << true << QPointF(2, 0.5) << QPointF(0, 0.5) << 0.5;
    // From x = 0.1 westwards to 1.7 (= -0.3): the left edge lies a quarter of the way.
    QTest::newRow("seam crossing east to west, a quarter of the way")
        << eq << QPointF(0.1, 0.2) << QPointF(1.7, 0.6) << true << QPointF(0, 0.3) << QPointF(2, 0.3) << 0.25;
    QTest::newRow("mercator seam crossing a third of the way")
        << MercatorProjection::NAME << QPointF(0.9, 0.3) << QPointF(0.2, 0.5) << true << QPointF(1, 0.3 + 0.2 / 3)
        << QPointF(0, 0.3 + 0.2 / 3) << 1.0 / 3;
    QTest::newRow("within the map") << eq << QPointF(0.5, 0.5) << QPointF(1.4, 0.2) << false << untouched << untouched
                                    << -7.0;
    QTest::newRow("exactly half a map apart does not cross")
        << eq << QPointF(0.5, 0.5) << QPointF(1.5, 0.5) << false << untouched << untouched << -7.0;
}

void TestCylindricalProjection::cutSegment()
{
    QFETCH(QString, map);
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(bool, crosses);
    QFETCH(QPointF, edgeA);
    QFETCH(QPointF, edgeB);
    QFETCH(double, t);
    const auto projection = makeMap(map);
    SceneCoord gotA(-7, -7);
    SceneCoord gotB(-7, -7);
    double gotT = -7;
    QCOMPARE(projection->cutSegment(a, b, &gotA, &gotB, &gotT), crosses);
    QVERIFY2(near(gotA, edgeA, 1e-12), qPrintable(show(poly({gotA}))));
    QVERIFY2(near(gotB, edgeB, 1e-12), qPrintable(show(poly({gotB}))));
    QVERIFY(std::abs(gotT - t) < 1e-12);
}

void TestCylindricalProjection::cutSegmentAcceptsNullOutputs()
{
    const auto projection = makeMap(EquirectangularProjection::NAME);
    SceneCoord edgeB;
    QVERIFY(projection->cutSegment(QPointF(1.9, 0.5), QPointF(0.1, 0.5), nullptr, &edgeB, nullptr));
    QCOMPARE(edgeB, QPointF(0, 0.5));
}

void TestCylindricalProjection::projectPolyline_data()
{
    QTest::addColumn<QVector<QPointF>>("path");
    QTest::addColumn<QList<QPolygonF>>("pieces");

    QTest::newRow("empty path") << QVector<QPointF>() << QList<QPolygonF>();
    QTest::newRow("one point") << QVector<QPointF>({QPointF(10, 20)}) << QList<QPolygonF>();
    QTest::newRow("no crossing") << QVector<QPointF>({QPointF(0, 0), QPointF(10, 20), QPointF(20, 40)})
                                 << QList<QPolygonF>({poly({plate(0, 0), plate(10, 20), plate(20, 40)})});
    QTest::newRow("repeated point is dropped") << QVector<QPointF>({QPointF(0, 0), QPointF(0, 0), QPointF(0, 10)})
                                               << QList<QPolygonF>({poly({plate(0, 0), plate(0, 10)})});
    // The antimeridian lies halfway between 170 and -170: latitude 15 there on the plate carree.
    QTest::newRow("seam crossing west to east")
        << QVector<QPointF>({QPointF(10, 150), QPointF(10, 170), QPointF(20, -170), QPointF(20, -150)})
        << QList<QPolygonF>({poly({plate(10, 150), plate(10, 170), QPointF(2, 75.0 / 180)}),
                             poly({QPointF(0, 75.0 / 180), plate(20, -170), plate(20, -150)})});
    QTest::newRow("seam crossing east to west") << QVector<QPointF>({QPointF(-30, -175), QPointF(-40, 165)})
                                                << QList<QPolygonF>({poly({plate(-30, -175), QPointF(0, 122.5 / 180)}),
                                                                     poly({QPointF(2, 122.5 / 180), plate(-40, 165)})});
    QTest::newRow("crossing twice gives three pieces")
        << QVector<QPointF>({QPointF(0, 170), QPointF(0, -170), QPointF(0, 170)})
        << QList<QPolygonF>({poly({plate(0, 170), QPointF(2, 0.5)}),
                             poly({QPointF(0, 0.5), plate(0, -170), QPointF(0, 0.5)}),
                             poly({QPointF(2, 0.5), plate(0, 170)})});
}

void TestCylindricalProjection::projectPolyline()
{
    QFETCH(QVector<QPointF>, path);
    QFETCH(QList<QPolygonF>, pieces);
    const auto projection = makeMap(EquirectangularProjection::NAME);
    const QList<QPolygonF> got = projection->projectPolyline(path);
    QVERIFY2(samePieces(got, pieces, 1e-12), qPrintable(show(got)));
}

void TestCylindricalProjection::longPolylineAgreesPointByPoint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("seamAt");
    QTest::addColumn<bool>("repeats");
    // Seams near the ends and in the middle; with repeated points, or without them but with
    // points on the seam itself (a cut point equal to its neighbour).
    for (const QString& name : {EquirectangularProjection::NAME, MercatorProjection::NAME}) {
        for (int count : {255, 256, 257, 1000}) {
            for (int seamAt : {1, 255, 256, 257, 511, 512}) {
                for (bool repeats : {true, false}) {
                    if (seamAt < count)
                        QTest::newRow(qPrintable(QStringLiteral("%1, %2 points, seam after %3%4")
                                                     .arg(name)
                                                     .arg(count)
                                                     .arg(seamAt)
                                                     .arg(repeats ? QStringLiteral(", repeats") : QString())))
                            << name << count << seamAt << repeats;
                }
            }
        }
    }
}

void TestCylindricalProjection::longPolylineAgreesPointByPoint()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(int, seamAt);
    QFETCH(bool, repeats);
    std::unique_ptr<Projection> map;
    if (name == EquirectangularProjection::NAME)
        map.reset(new EquirectangularProjection());
    else
        map.reset(new MercatorProjection());
    map->setOrientation(QQuaternion::fromAxisAndAngle(0, 0, 1, 35));

    // Eastwards across the map's seam (longitude 145 with the centre at 35) at seamAt, then
    // wandering back and forth across it every 97 points, with a point repeated now and then
    // or, without repeats, a point on the seam now and then.
    QVector<GeoCoord> path;
    for (int i = 0; i < count; ++i) {
        double lon = (i < seamAt ? 140.0 : 150.0) + 0.001 * i;
        if (i > seamAt && (i / 97) % 2 == 1)
            lon = 140.0 - 0.001 * i;
        if (!repeats && i % 128 == 127)
            lon = 145.0;
        path << GeoCoord(-60.0 + 120.0 * i / count, lon);
        if (repeats && i % 128 == 127)
            path << path.last();
    }

    // The pieces as the map's own calls build them point by point.
    QList<QPolygonF> want;
    QPolygonF piece;
    const auto appendDistinct = [&piece](const QPointF& p) {
        if (piece.isEmpty() || !(piece.last() == p))
            piece.append(p);
    };
    const auto flush = [&want, &piece]() {
        if (piece.size() > 1)
            want.append(piece);
        piece.clear();
    };
    SceneCoord prev = map->project(path.first());
    for (int i = 1; i < path.size(); ++i) {
        const SceneCoord cur = map->project(path[i]);
        appendDistinct(prev);
        SceneCoord edgeA;
        SceneCoord edgeB;
        if (map->cutSegment(prev, cur, &edgeA, &edgeB, nullptr)) {
            appendDistinct(edgeA);
            flush();
            piece.append(edgeB);
        }
        prev = cur;
    }
    appendDistinct(prev);
    flush();

    const QList<QPolygonF> got = map->projectPolyline(path);
    QVERIFY(want.size() > 1);
    QVERIFY2(samePieces(got, want, 0.0), qPrintable(show(got)));
}

void TestCylindricalProjection::projectPolygon_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QVector<QPointF>>("ring");
    QTest::addColumn<int>("poleSide");
    QTest::addColumn<QList<QPolygonF>>("polygons");

    const QString eq = EquirectangularProjection::NAME;
    QTest::newRow("empty ring") << eq << QVector<QPointF>() << 0 << QList<QPolygonF>();
    QTest::newRow("ring of one point") << eq << QVector<QPointF>({QPointF(10, 10)}) << 0 << QList<QPolygonF>();
    QTest::newRow("ring within the map") << eq << QVector<QPointF>({QPointF(0, 0), QPointF(0, 10), QPointF(10, 10)})
                                         << 0 << QList<QPolygonF>({poly({plate(0, 0), plate(0, 10), plate(10, 10)})});

    const auto capped = [](double lat, const QVector<QPointF>& cap) {
        QPolygonF polygon;
        for (int lon = -170; lon <= 170; lon += 20)
            polygon << plate(lat, lon);
        for (const QPointF& p : cap)
            polygon << p;
        return QList<QPolygonF>({polygon});
    };
    const double y80 = 10.0 / 180.0;
    QTest::newRow("ring at lat 80 closes along the top edge")
        << eq << parallel(80) << 0 << capped(80, {QPointF(2, y80), QPointF(2, 0), QPointF(0, 0), QPointF(0, y80)});
    QTest::newRow("ring at lat -80 closes along the bottom edge")
        << eq << parallel(-80) << 0
        << capped(-80, {QPointF(2, 1 - y80), QPointF(2, 1), QPointF(0, 1), QPointF(0, 1 - y80)});
    QTest::newRow("pole side 2 forces the bottom edge for a northern ring")
        << eq << parallel(80) << 2 << capped(80, {QPointF(2, y80), QPointF(2, 1), QPointF(0, 1), QPointF(0, y80)});
    QTest::newRow("pole side 1 forces the top edge for a southern ring")
        << eq << parallel(-80) << 1
        << capped(-80, {QPointF(2, 1 - y80), QPointF(2, 0), QPointF(0, 0), QPointF(0, 1 - y80)});

    {
        QVector<QPointF> ring;
        QPolygonF polygon;
        const double mercY = mercToScene(0, 2.436246053716).y();
        for (int lon = -170; lon <= 170; lon += 20) {
            ring << QPointF(80, lon);
            polygon << QPointF((180.0 + lon) / 360.0, mercY);
        }
        polygon << QPointF(1, mercY) << QPointF(1, 0) << QPointF(0, 0) << QPointF(0, mercY);
        QTest::newRow("mercator ring at lat 80 closes along the top edge")
            << MercatorProjection::NAME << ring << 0 << QList<QPolygonF>({polygon});
    }

    // Rings across the equator: the pole on the side of the larger extent wins. The seam edge
    // runs from lon 170 to -170, so it meets the seam halfway in latitude.
    {
        QVector<QPointF> ring;
        QPolygonF polygon;
        for (int lon = -170; lon <= 170; lon += 20) {
            const double lat = lon < 0 ? 60 : -10;
            ring << QPointF(lat, lon);
            polygon << plate(lat, lon);
        }
        const double yc = 65.0 / 180.0;
        polygon << QPointF(2, yc) << QPointF(2, 0) << QPointF(0, 0) << QPointF(0, yc);
        QTest::newRow("ring across the equator, mostly north, closes at the top")
            << eq << ring << 0 << QList<QPolygonF>({polygon});
    }
    {
        QVector<QPointF> ring;
        QPolygonF polygon;
        for (int lon = -170; lon <= 170; lon += 20) {
            const double lat = lon < 0 ? -60 : 10;
            ring << QPointF(lat, lon);
            polygon << plate(lat, lon);
        }
        const double yc = 115.0 / 180.0;
        polygon << QPointF(2, yc) << QPointF(2, 1) << QPointF(0, 1) << QPointF(0, yc);
        QTest::newRow("ring across the equator, mostly south, closes at the bottom")
            << eq << ring << 0 << QList<QPolygonF>({polygon});
    }

    // A square astride the seam: the points beyond the crossing move right by one width.
    QTest::newRow("seam square listed from the east")
        << eq << QVector<QPointF>({QPointF(10, 170), QPointF(10, -170), QPointF(-10, -170), QPointF(-10, 170)}) << 0
        << QList<QPolygonF>({poly({plate(10, 170), plate(10, 190), plate(-10, 190), plate(-10, 170)})});
    QTest::newRow("seam square listed from the west")
        << eq << QVector<QPointF>({QPointF(10, -170), QPointF(10, 170), QPointF(-10, 170), QPointF(-10, -170)}) << 0
        << QList<QPolygonF>({poly({plate(10, 190), plate(10, 170), plate(-10, 170), plate(-10, 190)})});

    // Around the north pole with a westward step back over the seam: three crossings. The cap
    // goes at the northernmost crossing (after point 2); the two later crossings must be taken
    // four points further on, so that only the point west of the seam (lon 175) stays put.
    {
        const QVector<QPointF> ring({QPointF(70, 0), QPointF(70, 90), QPointF(75, 170), QPointF(72, -170),
                                     QPointF(65, 175), QPointF(65, -160), QPointF(65, -90), QPointF(65, -10)});
        const double yc = 16.5 / 180.0; // halfway between lat 75 and 72
        const QPolygonF polygon({plate(70, 360), plate(70, 450), plate(75, 530), QPointF(4, yc), QPointF(4, 0),
                                 QPointF(2, 0), QPointF(2, yc), plate(72, 190), plate(65, 175), plate(65, 200),
                                 plate(65, 270), plate(65, 350)});
        QTest::newRow("pole cap with three crossings shifts the later crossings")
            << eq << ring << 0 << QList<QPolygonF>({polygon});
    }
}

void TestCylindricalProjection::projectPolygon()
{
    QFETCH(QString, map);
    QFETCH(QVector<QPointF>, ring);
    QFETCH(int, poleSide);
    QFETCH(QList<QPolygonF>, polygons);
    const auto projection = makeMap(map);
    const QList<QPolygonF> got = projection->projectPolygon(ring, false, poleSide);
    QVERIFY2(samePieces(got, polygons, 1e-12), qPrintable(show(got)));
}

void TestCylindricalProjection::projectPolygonSplit_data()
{
    QTest::addColumn<QVector<QPointF>>("ring");
    QTest::addColumn<QList<QRectF>>("bounds");

    QTest::newRow("ring within the map stays whole")
        << QVector<QPointF>({QPointF(0, 0), QPointF(0, 10), QPointF(10, 10)})
        << QList<QRectF>({QRectF(plate(10, 0), plate(0, 10))});
    QTest::newRow("seam square splits into its two sides")
        << QVector<QPointF>({QPointF(10, 170), QPointF(10, -170), QPointF(-10, -170), QPointF(-10, 170)})
        << QList<QRectF>(
               {QRectF(plate(10, 170), QPointF(2, 100.0 / 180)), QRectF(QPointF(0, 80.0 / 180), plate(-10, -170))});
    // The cap polygon spans x 355/180 .. 4: the sliver west of the seam stays, the rest comes back.
    // The sliver's top is where the edge from (72, -170) to (65, 175) meets the seam, two thirds on.
    QTest::newRow("pole cap with three crossings")
        << QVector<QPointF>({QPointF(70, 0), QPointF(70, 90), QPointF(75, 170), QPointF(72, -170), QPointF(65, 175),
                             QPointF(65, -160), QPointF(65, -90), QPointF(65, -10)})
        << QList<QRectF>({QRectF(QPointF(355.0 / 180, (18.0 + 7.0 * 2 / 3) / 180), QPointF(2, 25.0 / 180)),
                          QRectF(QPointF(0, 0), QPointF(2, 25.0 / 180))});
}

void TestCylindricalProjection::projectPolygonSplit()
{
    QFETCH(QVector<QPointF>, ring);
    QFETCH(QList<QRectF>, bounds);
    const auto projection = makeMap(EquirectangularProjection::NAME);
    const QList<QPolygonF> got = projection->projectPolygon(ring, true, 0);
    QCOMPARE(got.size(), bounds.size());
    for (int i = 0; i < got.size(); ++i) {
        const QRectF r = got.at(i).boundingRect();
        const QRectF want = bounds.at(i);
        QVERIFY2(near(r.topLeft(), want.topLeft(), 1e-9) && near(r.bottomRight(), want.bottomRight(), 1e-9),
                 qPrintable(show(got)));
    }
}

void TestCylindricalProjection::splitMatchesPainterPaths_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<double>("centre");
    QTest::addColumn<QVector<QPointF>>("ring");
    QTest::addColumn<bool>("exact");

    const QString eq = EquirectangularProjection::NAME;
    const QString merc = MercatorProjection::NAME;
    QTest::newRow("flower of 32 lobes, 10 of them across the seam")
        << eq << 0.0 << SeamRings::flower(0.0, 165.0, 18.0, 8.0, 32, 1024) << true;
    QTest::newRow("mercator flower across the seam")
        << merc << 0.0 << SeamRings::flower(40.0, 170.0, 15.0, 6.0, 12, 512) << true;
    QTest::newRow("flower across the seam of a map centred on 35")
        << eq << 35.0 << SeamRings::flower(-20.0, 135.0, 18.0, 8.0, 16, 512) << true;
    QTest::newRow("comb whose teeth cross the seam") << eq << 0.0 << comb(6) << true;
    QTest::newRow("pole cap with three crossings")
        << eq << 0.0
        << QVector<QPointF>({QPointF(70, 0), QPointF(70, 90), QPointF(75, 170), QPointF(72, -170), QPointF(65, 175),
                             QPointF(65, -160), QPointF(65, -90), QPointF(65, -10)})
        << true;
    {
        // Round the north pole, wavy, stepping five times over the seam on its way back.
        QVector<QPointF> ring;
        for (int lon = -160; lon <= 160; lon += 20)
            ring << QPointF(65 + 5 * std::sin(lon * 3 * PI / 180.0), lon);
        ring << QPointF(70, 175) << QPointF(72, -175) << QPointF(74, 177) << QPointF(76, -177) << QPointF(78, 179);
        QTest::newRow("wavy ring round the pole with five crossings") << eq << 0.0 << ring << true;
        QTest::newRow("mercator wavy ring round the pole with five crossings") << merc << 0.0 << ring << true;
    }
    QTest::newRow("vertices on the seam") << eq << 0.0
                                          << QVector<QPointF>({QPointF(20, 170), QPointF(20, 180), QPointF(0, -170),
                                                               QPointF(-20, 180), QPointF(-20, 170)})
                                          << true;
    QTest::newRow("bow tie crossing itself astride the seam")
        << eq << 0.0 << QVector<QPointF>({QPointF(10, 160), QPointF(-10, -160), QPointF(-10, 160), QPointF(10, -160)})
        << true;
    // Points that enclose nothing: the cut may leave them out.
    QTest::newRow("seam square with repeated points")
        << eq << 0.0
        << QVector<QPointF>({QPointF(10, 170), QPointF(10, 170), QPointF(10, -170), QPointF(-10, -170),
                             QPointF(-10, -170), QPointF(-10, 170)})
        << false;
    QTest::newRow("seam square with points on its sides")
        << eq << 0.0
        << QVector<QPointF>({QPointF(10, 170), QPointF(10, 175), QPointF(10, -170), QPointF(0, -170),
                             QPointF(-10, -170), QPointF(-10, 170), QPointF(0, 170)})
        << false;
    QTest::newRow("seam square with a spike west and one across the seam")
        << eq << 0.0
        << QVector<QPointF>({QPointF(10, 170), QPointF(10, -170), QPointF(0, -170), QPointF(0, -175), QPointF(0, -170),
                             QPointF(-10, -170), QPointF(-10, 170), QPointF(0, 170), QPointF(0, 160), QPointF(0, 170)})
        << false;
    // The framework's clipper crashes on a point that is not finite.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("a point that is not a number is passed over")
        << eq << 0.0
        << QVector<QPointF>(
               {QPointF(10, 170), QPointF(10, -170), QPointF(nan, nan), QPointF(-10, -170), QPointF(-10, 170)})
        << false;
}

// Reference: the painter-path subtraction of the whole polygon, computed here, which is what the
// cut gave before it learnt to leave out points that enclose nothing. A polygon without such
// points is cut exactly as the reference. Otherwise the pieces come in the same order, each
// closed like the reference's, with the same area and bounds up to rounding of their points
// (1e-10 of a map side, far below a pixel), and with the same length of outline along each
// side of the map, so that a cut neither draws a line along the map's edge that the reference
// does not draw nor drops one.
void TestCylindricalProjection::splitMatchesPainterPaths()
{
    QFETCH(QString, map);
    QFETCH(double, centre);
    QFETCH(QVector<QPointF>, ring);
    QFETCH(bool, exact);
    const auto projection = makeMap(map, centre);
    const double w = projection->getWidth();
    const QList<QPolygonF> whole = projection->projectPolygon(ring, false, 0);
    QCOMPARE(whole.size(), 1);
    const QList<QPolygonF> want = painterPathCut(whole.first(), w, projection->getHeight());
    QVERIFY(want.size() > 1);

    const QList<QPolygonF> got = projection->projectPolygon(ring, true, 0);
    QVERIFY2(got.size() == want.size(),
             qPrintable(QStringLiteral("%1 pieces, want %2: %3").arg(got.size()).arg(want.size()).arg(show(got))));
    const double tolerance = 1e-10;
    for (int i = 0; i < got.size(); ++i) {
        const QPolygonF& piece = got.at(i);
        const QPolygonF& reference = want.at(i);
        const QString where = QStringLiteral("piece %1: %2\nwant %3").arg(i).arg(show(piece)).arg(show(reference));
        if (exact) {
            QVERIFY2(piece.size() == reference.size(), qPrintable(where));
            for (int k = 0; k < piece.size(); ++k)
                QVERIFY2(piece.at(k).x() == reference.at(k).x() && piece.at(k).y() == reference.at(k).y(),
                         qPrintable(QStringLiteral("point %1 of ").arg(k) + where));
            continue;
        }
        QVERIFY2(piece.isClosed(), qPrintable(where));
        QVERIFY2(std::abs(signedArea(piece) - signedArea(reference)) <= tolerance, qPrintable(where));
        QVERIFY2(nearRect(piece.boundingRect(), reference.boundingRect(), tolerance), qPrintable(where));
        for (double side : {0.0, w})
            QVERIFY2(std::abs(lengthOnLine(piece, side) - lengthOnLine(reference, side)) <= tolerance,
                     qPrintable(where));
    }
}

void TestCylindricalProjection::splitKeepsEachSide_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<double>("centre");
    QTest::addColumn<QVector<QPointF>>("ring");
    QTest::addColumn<QVector<QPointF>>("filled");
    QTest::addColumn<double>("tolerance");

    // A station's field of view over a whole turn has a slit: its two elevation legs, traced up
    // and back, and its top at the zenith, where all points nearly coincide. The legs differ by
    // single-precision rounding (some 1e-8 of the map's width); where they cross, the thin
    // strip between them counts twice in the signed area and not at all under the odd-even
    // rule, so the areas compare to 1e-8 of the map. The slit's slivers may or may not be
    // drawn: the bounds are those of the outer contour alone (filled), which the map closes
    // over the pole in one piece. Rings without a slit compare at rounding (1e-10), their
    // bounds side by side.
    const QString merc = MercatorProjection::NAME;
    const QString eq = EquirectangularProjection::NAME;
    const int count = 4096;
    const auto station = [count](const SeamRings::StationFan& fan) { return SeamRings::stationContour(fan, count); };
    const auto outer = [count](const QVector<QPointF>& ring) { return ring.mid(0, count / 4 + 1); };
    {
        // The demo mission's station, and the stall that led here.
        const QVector<QPointF> ring = station(SeamRings::StationFan());
        QTest::newRow("polar station, 4096 points, slit over the pole, map centred on 0")
            << merc << 0.0 << ring << outer(ring) << 1e-8;
    }
    {
        SeamRings::StationFan pastThePole;
        pastThePole.azimuthMin = -1e-5;
        pastThePole.azimuthMax = pastThePole.azimuthMin + 2.0 * PI;
        const QVector<QPointF> ring = station(pastThePole);
        QTest::newRow("polar station, 4096 points, slit past the pole on the top edge")
            << merc << 180.0 << ring << outer(ring) << 1e-8;
    }
    {
        SeamRings::StationFan west;
        west.azimuthMin = 1.5 * PI;
        west.azimuthMax = 3.5 * PI;
        const QVector<QPointF> ring = station(west);
        QTest::newRow("polar station, 4096 points, slit west across the seam")
            << merc << 180.0 << ring << outer(ring) << 1e-8;
        QTest::newRow("equirectangular polar station, 4096 points, slit west across the seam")
            << eq << 180.0 << ring << outer(ring) << 1e-8;
    }
    QTest::newRow("flower of 32 lobes, 4096 points")
        << eq << 0.0 << SeamRings::flower(0.0, 165.0, 18.0, 8.0, 32, count) << QVector<QPointF>() << 1e-10;
}

// Reference: the polygon clipped to each side of the seam by a half-plane clip. The first
// pieces hold the area west of the right edge, the others that beyond it, moved back by one
// width, and they lie within the bounds of the area on their side (or, with a filled ring,
// all together within those of the filled area); every piece lies within the map and is
// closed.
void TestCylindricalProjection::splitKeepsEachSide()
{
    QFETCH(QString, map);
    QFETCH(double, centre);
    QFETCH(QVector<QPointF>, ring);
    QFETCH(QVector<QPointF>, filled);
    QFETCH(double, tolerance);
    const auto projection = makeMap(map, centre);
    const double w = projection->getWidth();
    const double h = projection->getHeight();
    const QList<QPolygonF> whole = projection->projectPolygon(ring, false, 0);
    QCOMPARE(whole.size(), 1);
    const QPolygonF west = halfPlane(area(whole.first()), w, true);
    const QPolygonF beyond = halfPlane(area(whole.first()), w, false).translated(-w, 0.0);
    const double westArea = std::abs(signedArea(west));
    const double beyondArea = std::abs(signedArea(beyond));
    QVERIFY(westArea > 1e-4 * w * h && beyondArea > 1e-4 * w * h);

    const QList<QPolygonF> got = projection->projectPolygon(ring, true, 0);
    // The pieces keep the ring's orientation: sides compare by the size of their area.
    int first = 0;
    double sum = 0.0;
    while (first < got.size() && std::abs(std::abs(sum) - westArea) > tolerance)
        sum += signedArea(got.at(first++));
    const QString text = QStringLiteral("%1 pieces; areas west %2, beyond %3 want %4, %5")
                             .arg(got.size())
                             .arg(signedArea(got, 0, first), 0, 'g', 12)
                             .arg(signedArea(got, first, got.size()), 0, 'g', 12)
                             .arg(westArea, 0, 'g', 12)
                             .arg(beyondArea, 0, 'g', 12);
    QVERIFY2(std::abs(std::abs(signedArea(got, 0, first)) - westArea) <= tolerance, qPrintable(text));
    QVERIFY2(std::abs(std::abs(signedArea(got, first, got.size())) - beyondArea) <= tolerance, qPrintable(text));
    const auto rect = [](const QRectF& r) {
        return QStringLiteral("(%1, %2)-(%3, %4)")
            .arg(r.left(), 0, 'g', 12)
            .arg(r.top(), 0, 'g', 12)
            .arg(r.right(), 0, 'g', 12)
            .arg(r.bottom(), 0, 'g', 12);
    };
    const auto checkBounds = [&rect](const QRectF& have, const QRectF& want) {
        return nearRect(have, want, 1e-10) ? QString() : rect(have) + QStringLiteral(" want ") + rect(want);
    };
    if (filled.isEmpty()) {
        const QString westBounds = checkBounds(bounds(got, 0, first), west.boundingRect());
        QVERIFY2(westBounds.isEmpty(), qPrintable(westBounds));
        const QString beyondBounds = checkBounds(bounds(got, first, got.size()), beyond.boundingRect());
        QVERIFY2(beyondBounds.isEmpty(), qPrintable(beyondBounds));
    } else {
        const QList<QPolygonF> region = projection->projectPolygon(filled, false, 0);
        QCOMPARE(region.size(), 1);
        const double regionArea = std::abs(signedArea(region.first()));
        QVERIFY2(std::abs(regionArea - westArea - beyondArea) <= tolerance, qPrintable(text));
        const QString allBounds = checkBounds(bounds(got, 0, got.size()), area(region.first()).boundingRect());
        QVERIFY2(allBounds.isEmpty(), qPrintable(allBounds));
    }
    for (const QPolygonF& piece : got) {
        QVERIFY(piece.isClosed());
        const QRectF r = piece.boundingRect();
        QVERIFY2(r.left() >= -1e-12 && r.right() <= w + 1e-12, qPrintable(show(piece)));
    }
}

void TestCylindricalProjection::moveCentre_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("centre");

    const QString eq = EquirectangularProjection::NAME;
    QTest::newRow("drag east by a quarter of the map") << eq << QPointF(1, 0.5) << QPointF(1.5, 0.5) << 90.0;
    QTest::newRow("drag west by an eighth") << eq << QPointF(1, 0.5) << QPointF(0.75, 0.5) << -45.0;
    QTest::newRow("vertical drag does not turn") << eq << QPointF(1, 0.5) << QPointF(1, 0.2) << 0.0;
    QTest::newRow("drag by three quarters wraps to -90") << eq << QPointF(0.2, 0.5) << QPointF(1.7, 0.5) << -90.0;
    QTest::newRow("mercator drag east by a quarter")
        << MercatorProjection::NAME << QPointF(0.5, 0.5) << QPointF(0.75, 0.9) << 90.0;
}

void TestCylindricalProjection::moveCentre()
{
    QFETCH(QString, map);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(double, centre);
    const auto projection = makeMap(map);
    const QPointF before = projection->project(QPointF(0, 0));
    QSignalSpy spy(projection.get(), &Projection::sigParametersChanged);
    projection->moveCentre(from, to);
    QCOMPARE(spy.count(), 1);
    QVERIFY2(std::abs(projection->centreLongitude() - centre) < 1e-4,
             qPrintable(QString::number(projection->centreLongitude())));
    // The prime meridian follows the drag, modulo the map width.
    const QPointF after = projection->project(QPointF(0, 0));
    const double moved = std::remainder(after.x() - before.x() - (to.x() - from.x()), projection->getWidth());
    QVERIFY(std::abs(moved) < 1e-6);
    QCOMPARE(after.y(), before.y());
}

void TestCylindricalProjection::successiveDragsCompose()
{
    const auto projection = makeMap(EquirectangularProjection::NAME);
    QSignalSpy spy(projection.get(), &Projection::sigParametersChanged);
    projection->moveCentre(QPointF(1, 0.5), QPointF(1.5, 0.5));
    projection->moveCentre(QPointF(1.5, 0.5), QPointF(1.25, 0.5));
    QCOMPARE(spy.count(), 2);
    QVERIFY(std::abs(projection->centreLongitude() - 45.0) < 1e-4);
    QVERIFY(std::abs(projection->orientation().length() - 1.0f) < 1e-6f);
}

void TestCylindricalProjection::setOrientation_data()
{
    QTest::addColumn<QQuaternion>("orientation");
    QTest::addColumn<double>("centre");
    QTest::addColumn<QQuaternion>("stored");

    const QQuaternion yaw20 = QQuaternion::fromAxisAndAngle(0, 0, 1, 20);
    const QQuaternion yaw30 = QQuaternion::fromAxisAndAngle(0, 0, 1, 30);
    QTest::newRow("yaw 20") << yaw20 << 20.0 << yaw20;
    QTest::newRow("yaw 30 scaled by three is normalised") << yaw30 * 3.0f << 30.0 << yaw30;
    QTest::newRow("tiny identity is normalised") << QQuaternion(1e-20f, 0, 0, 0) << 0.0 << QQuaternion();
    QTest::newRow("yaw -135") << QQuaternion::fromAxisAndAngle(0, 0, 1, -135) << -135.0
                              << QQuaternion::fromAxisAndAngle(0, 0, 1, -135);
}

void TestCylindricalProjection::setOrientation()
{
    QFETCH(QQuaternion, orientation);
    QFETCH(double, centre);
    QFETCH(QQuaternion, stored);
    const auto projection = makeMap(EquirectangularProjection::NAME);
    QSignalSpy spy(projection.get(), &Projection::sigParametersChanged);
    projection->setOrientation(orientation);
    QCOMPARE(spy.count(), 1);
    QVERIFY(std::abs(projection->centreLongitude() - centre) < 1e-4);
    const QQuaternion got = projection->orientation();
    QVERIFY(std::abs(got.scalar() - stored.scalar()) < 1e-6f && (got.vector() - stored.vector()).length() < 1e-6f);
    // The formulas read the new centre: the centre meridian is at the middle of the map.
    QVERIFY(std::abs(projection->project(QPointF(0, -centre)).x() - 1.0) < 1e-6);
}

void TestCylindricalProjection::refusedOrientation_data()
{
    QTest::addColumn<QQuaternion>("orientation");
    ProjectionChecks::addRefusedOrientationRows();
}

void TestCylindricalProjection::refusedOrientation()
{
    QFETCH(QQuaternion, orientation);
    const auto projection = makeMap(EquirectangularProjection::NAME, 20.0);
    const QQuaternion kept = projection->orientation();
    const QPointF before = projection->project(QPointF(10, 10));
    QSignalSpy spy(projection.get(), &Projection::sigParametersChanged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a rotation")));
    projection->setOrientation(orientation);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(projection->orientation(), kept);
    QVERIFY(std::abs(projection->centreLongitude() - 20.0) < 1e-4);
    QCOMPARE(projection->project(QPointF(10, 10)), before);
}

QTEST_MAIN(TestCylindricalProjection)
#include "tst_CylindricalProjection.moc"
