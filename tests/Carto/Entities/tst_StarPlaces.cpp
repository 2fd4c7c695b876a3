// Stars are directions: wherever the observer stands, a star is drawn where its catalogue
// direction points. The program is built as it runs (controller, project file, map view) in the
// sky and the zenith views, for an observer by the Earth and one by Mars; every bright star must
// lie within one pixel of its reference place.
//
// The reference directions come from ERFA (the IAU's SOFA routines), never from the program: in
// the sky view the catalogue place itself (EME2000 axes, which ERFA's J2000 axes match within
// 0.03 arcsecond); in the zenith view the star's elevation and azimuth over the station, through
// ERFA's IAU 2006/2000A celestial-to-terrestrial matrix for the Earth, and through the body's own
// orientation, written into the project file by this test, for the body by Mars. Only the last
// step, from (latitude, longitude) or (elevation, azimuth) to the scene, is the map's own
// projection, which its own tests hold against PROJ.

#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "Carto/Entities/Star.h"
#include "Carto/Entities/StarCatalog.h"
#include "Carto/Entities/StarTrackHelper.h"
#include "Carto/Entities/Track.h"
#include "Carto/Project.h"
#include "Carto/Updater.h"
#include "Deadline.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "ThrowsAndTimes.h"

#include <CommonSky.h>

#include <QFile>
#include <QGraphicsItem>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <memory>

using Controller = Orbiscan::App::Orbiscan;
using Orbiscan::Carto::UpdatableMode;

namespace {

// The catalogue's bright stars, as tests/data/catalog/Stars/WUX_Hipparcos.txt gives them.
struct CatalogueStar
{
    quint32 hip;
    double rightAscension; // degrees
    double declination;    // degrees
    double magnitude;
};
const CatalogueStar sirius{32349, 101.2872, -16.7161, -1.44};
const CatalogueStar canopus{30438, 95.9880, -52.6957, -0.62};
const CatalogueStar vega{91262, 279.2347, 38.7837, 0.03};
const CatalogueStar polaris{11767, 37.9545, 89.2641, 1.97};
const CatalogueStar brightStars[] = {sirius, canopus, vega, polaris};

// The equinox, when the stars of right ascension 90 and 270 degrees, Sirius and Canopus among
// them, are seen across the Earth's line to the Sun and a place at a finite distance would show
// its largest shift.
const char* const utcDate = "2026-03-20T20:00:00";
const int year = 2026, month = 3, day = 20, hour = 20;

// The station: on the Earth, and on the body by Mars (whose axes the test chooses).
const double stationLatitude = 20.0;
const double stationLongitude = 25.0;
// The body by Mars turns its fixed axes from EME2000 by this rotation (axis, degrees).
const double marsAxis[3] = {0.3, -0.2, 0.9};
const double marsAngle = 40.0;

// A map view that hands out the updater the controller gives it.
class StarView : public Orbiscan::App::WorldView
{
public:
    void setUpdater(Orbiscan::Carto::Updater* updater) override
    {
        WorldView::setUpdater(updater);
        updater_ = updater;
    }
    Orbiscan::Carto::Updater* updater_ = nullptr;
};

// ERFA's two-part dates of the test instant: TT and UT1 (taken as UTC, within 0.9 s, which
// turns the sky by less than 0.004 degree).
void erfaDates(double* tt1, double* tt2, double* ut1, double* ut2)
{
    double utc1 = 0.0, utc2 = 0.0, tai1 = 0.0, tai2 = 0.0;
    QVERIFY(eraDtf2d("UTC", year, month, day, hour, 0, 0.0, &utc1, &utc2) == 0);
    QVERIFY(eraUtctai(utc1, utc2, &tai1, &tai2) == 0);
    QVERIFY(eraTaitt(tai1, tai2, tt1, tt2) == 0);
    *ut1 = utc1;
    *ut2 = utc2;
}

// The star's catalogue direction, a unit vector of the catalogue's axes.
void catalogueDirection(const CatalogueStar& star, double u[3])
{
    eraS2c(star.rightAscension * ERFA_DD2R, star.declination * ERFA_DD2R, u);
}

// The direction as (elevation, azimuth) in degrees over a station at (latitude, longitude) of a
// body whose fixed axes hold \a fixed; the azimuth from north through east, in [0, 360).
QPointF elevationAzimuth(double fixed[3], double latitude, double longitude)
{
    const double phi = latitude * ERFA_DD2R;
    const double lambda = longitude * ERFA_DD2R;
    double up[3] = {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
    double east[3] = {-std::sin(lambda), std::cos(lambda), 0.0};
    double north[3];
    eraPxp(up, east, north);
    const double elevation = std::asin(eraPdp(fixed, up)) * ERFA_DR2D;
    const double azimuth = eraAnp(std::atan2(eraPdp(fixed, east), eraPdp(fixed, north))) * ERFA_DR2D;
    return QPointF(elevation, azimuth);
}

// The rotation matrix of a turn by \a degrees about \a axis (Rodrigues), taking fixed axes into
// the parent's.
void axisAngleMatrix(const double axis[3], double degrees, double r[3][3])
{
    double v[3] = {axis[0], axis[1], axis[2]};
    double n[3];
    double length = 0.0;
    eraPn(v, &length, n);
    const double a = degrees * ERFA_DD2R;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    const double x = n[0], y = n[1], z = n[2];
    const double m[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = m[i][j];
}

// The reference place of a star: (latitude, longitude) of the sky, or (elevation, azimuth).
QPointF referencePlace(const CatalogueStar& star, UpdatableMode mode, bool byMars)
{
    double u[3];
    catalogueDirection(star, u);
    if (mode == Orbiscan::Carto::SkyMode) {
        double theta = 0.0, phi = 0.0;
        eraC2s(u, &theta, &phi);
        return QPointF(phi * ERFA_DR2D, eraAnp(theta) * ERFA_DR2D);
    }
    double fixed[3];
    if (byMars) {
        // Fixed = R^T inertial, R taking the body's fixed axes into EME2000.
        double r[3][3];
        axisAngleMatrix(marsAxis, marsAngle, r);
        eraTrxp(r, u, fixed);
    } else {
        double tt1 = 0.0, tt2 = 0.0, ut1 = 0.0, ut2 = 0.0;
        erfaDates(&tt1, &tt2, &ut1, &ut2);
        double c2t[3][3];
        eraC2t06a(tt1, tt2, ut1, ut2, 0.0, 0.0, c2t);
        eraRxp(c2t, u, fixed);
    }
    return elevationAzimuth(fixed, stationLatitude, stationLongitude);
}

// Mars' heliocentric place at the test instant, km, EME2000 axes (ERFA's planetary theory).
QString marsPlace()
{
    double tt1 = 0.0, tt2 = 0.0, ut1 = 0.0, ut2 = 0.0;
    erfaDates(&tt1, &tt2, &ut1, &ut2);
    double pv[2][3];
    eraPlan94(tt1, tt2, 4, pv);
    const double km = ERFA_DAU / 1000.0;
    return QStringLiteral("%1 %2 %3")
        .arg(pv[0][0] * km, 0, 'f', 1)
        .arg(pv[0][1] * km, 0, 'f', 1)
        .arg(pv[0][2] * km, 0, 'f', 1);
}

// The project: the sun, the Earth with a probe and a station, Mars with a probe, and a body by
// Mars whose axes this test sets, with its station; the four bright stars as the catalogue.
// Client 1 is the sky from a probe, client 2 the zenith view of a station.
QString projectText(UpdatableMode mode, bool byMars, const QString& catalogue)
{
    const QString reference = mode == Orbiscan::Carto::SkyMode
                                  ? QStringLiteral("<choice name=\"SceneReference\" type=\"3\" value=\"%1|Probe\"/>")
                                        .arg(byMars ? QStringLiteral("Mars") : QStringLiteral("Earth"))
                                  : QStringLiteral("<choice name=\"SceneReference\" type=\"6\" value=\"%1|Station\"/>")
                                        .arg(byMars ? QStringLiteral("Ares") : QStringLiteral("Earth"));
    const QString probe = QStringLiteral("<satellite name=\"Probe\"><component name=\"Bus\"><geometry>"
                                         "<position value=\"%1 0 0\"/></geometry></component></satellite>");
    const QString station = QStringLiteral("<groundStation name=\"Station\" latitude=\"%1\" longitude=\"%2\"/>")
                                .arg(stationLatitude)
                                .arg(stationLongitude);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<project version=\"1\">\n"
                          "  <time start=\"2026-03-20T00:00:00\" end=\"2026-03-21T00:00:00\"/>\n"
                          "  <application id=\"1\" type=\"2\" name=\"Sky\"/>\n"
                          "  <initialState><state application=\"1\">\n"
                          "    %1\n"
                          "    <choice name=\"MapProjection\" type=\"0\" value=\"Equirectangular\"/>\n"
                          "    <bool name=\"ProjectionOnHorizon\" value=\"true\"/>\n"
                          "    <double name=\"FieldOfView\" value=\"360\"/>\n"
                          "    <int name=\"MinStarCount\" value=\"4\"/>\n"
                          "    <int name=\"MaxStarCount\" value=\"4\"/>\n"
                          "  </state></initialState>\n"
                          "  <sky><sun name=\"Sun\" radius=\"695700\"/>"
                          "<starCatalog mode=\"2\" file=\"%2\"/></sky>\n"
                          "  <body name=\"Earth\" radius=\"6378.137\" ellipsoid=\"true\" ephemeris=\"1\">%3%4</body>\n"
                          "  <body name=\"Mars\" radius=\"3396.19\" ephemeris=\"1\">%5</body>\n"
                          "  <body name=\"Ares\" radius=\"3396.19\" ephemeris=\"2\"><geometry>"
                          "<position value=\"%6\"/><orientation><axisAngle value=\"%7 %8 %9 %10\"/></orientation>"
                          "</geometry>%4</body>\n"
                          "</project>\n")
        .arg(reference, catalogue, probe.arg(7000000), station, probe.arg(4000000), marsPlace())
        .arg(marsAxis[0])
        .arg(marsAxis[1])
        .arg(marsAxis[2])
        .arg(marsAngle);
}

// The program on the test's project, in one view, at the test instant.
struct StarMap
{
    StarMap(const QString& path, UpdatableMode mode)
        : controller(1, 0, QFileInfo(path), QDir(QString()), QDir(QString()), mode)
    {
        // About a quarter of a degree a pixel in both views.
        view.resize(mode == Orbiscan::Carto::SkyMode ? QSize(1440, 720) : QSize(1440, 1440));
        controller.setWorldView(&view);
    }
    bool start()
    {
        view.show();
        if (!QTest::qWaitForWindowExposed(&view, Deadline::generousMs) || !view.updater_)
            return false;
        view.slotZoomFit();
        // As after a move of the projection centre: the sky view places its stars only then, and
        // by then every body is where the clock has put it.
        view.updater_->update(at(utcDate));
        view.updater_->updateOnProjectionChanged(at(utcDate));
        view.updater_->update(at(utcDate));
        return true;
    }
    Orbiscan::Carto::StarCatalog* catalog() const
    {
        return dynamic_cast<Orbiscan::Carto::StarCatalog*>(controller.getProject()->getSky()->getStarCatalog());
    }
    Orbiscan::Carto::Star* star(quint32 hip) const
    {
        for (Orbiscan::Carto::Star* s : catalog()->getStars())
            if (s->getHip() == hip)
                return s;
        return nullptr;
    }
    QPointF pixels(const QPointF& scene) const { return view.viewportTransform().map(scene); }

    Controller controller;
    StarView view;
};

} // namespace

class TestStarPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void brightStarsAtTheirPlaces_data();
    void brightStarsAtTheirPlaces();
    void trackRunsThroughTheStar_data();
    void trackRunsThroughTheStar();

private:
    void views();
    QString writeProject(UpdatableMode mode, bool byMars);

    QTemporaryDir dir_;
    QString catalogue_;
    int files_ = 0;
};

void TestStarPlaces::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
    QVERIFY(dir_.isValid());
    catalogue_ = QDir(dir_.path()).filePath(QStringLiteral("stars.txt"));
    QFile file(catalogue_);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    out.setRealNumberPrecision(10);
    out << "WUX_STAR_VERS = 1.0\n";
    for (const CatalogueStar& star : brightStars)
        out << star.hip << ' ' << star.rightAscension << ' ' << star.declination << ' ' << star.magnitude << '\n';
}

void TestStarPlaces::views()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("byMars");
    QTest::newRow("sky view from a probe by the Earth") << int(Orbiscan::Carto::SkyMode) << false;
    QTest::newRow("sky view from a probe by Mars") << int(Orbiscan::Carto::SkyMode) << true;
    QTest::newRow("zenith view of a station on the Earth") << int(Orbiscan::Carto::ZenithMode) << false;
    QTest::newRow("zenith view of a station on a body by Mars") << int(Orbiscan::Carto::ZenithMode) << true;
}

QString TestStarPlaces::writeProject(UpdatableMode mode, bool byMars)
{
    const QString path = QDir(dir_.path()).filePath(QStringLiteral("project-%1.xml").arg(++files_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    file.write(projectText(mode, byMars, catalogue_).toUtf8());
    return path;
}

void TestStarPlaces::brightStarsAtTheirPlaces_data()
{
    views();
}

void TestStarPlaces::brightStarsAtTheirPlaces()
{
    QFETCH(int, mode);
    QFETCH(bool, byMars);
    const auto view = UpdatableMode(mode);
    StarMap map(writeProject(view, byMars), view);
    QVERIFY(map.start());
    QCOMPARE(map.catalog()->getStars().size(), 4);
    for (const CatalogueStar& star : brightStars) {
        const Orbiscan::Carto::Star* drawn = map.star(star.hip);
        QVERIFY(drawn && drawn->getItem());
        const QPointF place = referencePlace(star, view, byMars);
        const QPointF expected = map.pixels(
            Orbiscan::Geometry::currentProjection->project(Orbiscan::Geometry::GeoCoord(place.x(), place.y())));
        const QPointF actual = map.pixels(drawn->getItem()->pos());
        const double error = QLineF(expected, actual).length();
        // The same as an angle on the sky: the drawn place read back through the projection.
        const Orbiscan::Geometry::GeoCoord read =
            Orbiscan::Geometry::currentProjection->unproject(drawn->getItem()->pos());
        const double angle =
            eraSeps(place.y() * ERFA_DD2R, place.x() * ERFA_DD2R, read.y() * ERFA_DD2R, read.x() * ERFA_DD2R);
        qInfo().noquote() << QStringLiteral("HIP %1 at (%2, %3): %4 px, %5 rad off")
                                 .arg(star.hip)
                                 .arg(place.x(), 0, 'f', 4)
                                 .arg(place.y(), 0, 'f', 4)
                                 .arg(error, 0, 'f', 3)
                                 .arg(angle, 0, 'e', 1);
        QVERIFY2(
            error < 1.0,
            qPrintable(QStringLiteral("HIP %1 drawn %2 pixels from its place").arg(star.hip).arg(error, 0, 'f', 2)));
        QVERIFY2(
            angle < 1e-6,
            qPrintable(QStringLiteral("HIP %1 drawn %2 rad from its direction").arg(star.hip).arg(angle, 0, 'e', 2)));
    }
}

void TestStarPlaces::trackRunsThroughTheStar_data()
{
    views();
}

// A tracked star's track is its apparent motion: at the current time it passes through the dot.
void TestStarPlaces::trackRunsThroughTheStar()
{
    QFETCH(int, mode);
    QFETCH(bool, byMars);
    const auto view = UpdatableMode(mode);
    StarMap map(writeProject(view, byMars), view);
    QVERIFY(map.start());
    map.catalog()->setStarTrackList({QString::number(sirius.hip)});
    map.view.updater_->update(at(utcDate));
    Orbiscan::Carto::StarTrackHelper* helper = map.catalog()->getTrackHelper(map.star(sirius.hip));
    QVERIFY(helper && helper->getTrack());
    // Where the sky stands still (the probes' inertial axes, the body by Mars that does not turn)
    // the track is the one point where the star stays; elsewhere it holds the current instant.
    QPointF now;
    double nearest = 1e9;
    int points = 0;
    for (const Orbiscan::Carto::Track::Piece& piece : helper->getTrack()->getSampledPieces())
        for (int i = 0; i < piece.points.size(); ++i, ++points) {
            const double seconds = std::abs((piece.instants.at(i) - at(utcDate)).toSeconds());
            if (seconds < nearest) {
                nearest = seconds;
                now = piece.points.at(i);
            }
        }
    QVERIFY(points > 0);
    QVERIFY(points == 1 || nearest < 1e-3);
    QCOMPARE(points > 1, view == Orbiscan::Carto::ZenithMode && !byMars);
    const double error = QLineF(map.pixels(now), map.pixels(map.star(sirius.hip)->getItem()->pos())).length();
    QVERIFY2(error < 0.01, qPrintable(QStringLiteral("the track passes %1 pixels from the star").arg(error)));
}

QTEST_MAIN(TestStarPlaces)
#include "tst_StarPlaces.moc"
