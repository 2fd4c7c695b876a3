// The demo mission as `make demo` shows it: the broker passes on the demo's own command file
// (samples/demo/demo-commands.txt) a line at a time, as scripts/demo.sh does, and each view's
// screenshot shows every entity the demo switches on: a pixel of its colour where the demo's data
// puts it. The points, regions and masks are read from the demo's data files; the satellite's
// footprint and trace are looked for around the satellite, which the view is then made to follow.

#include "DemoCommands.h"
#include "ProgramMission.h"
#include "ProgramRun.h"
#include "ProgramSession.h"

#include <QFile>
#include <QTextStream>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

using namespace ProgramMission;

const QString demoDirectory = DemoCommands::directory();

//! A point of a demo data file: its two coordinates (latitude and longitude, or elevation and
//! azimuth) and the name after them, when there is one.
struct DataPoint
{
    double first;
    double second;
    QString name;
};

//! The points of a demo data file, after its header line.
QVector<DataPoint> dataPoints(const QString& file)
{
    QFile in(demoDirectory + QStringLiteral("/data/") + file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the demo's %s", qPrintable(file));
    QVector<DataPoint> points;
    QTextStream text(&in);
    text.readLine();
    while (!text.atEnd()) {
        const QString line = text.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString name = parts.mid(2).join(QLatin1Char(' '));
        name.remove(QLatin1Char('"'));
        points.append(DataPoint{parts.at(0).toDouble(), parts.at(1).toDouble(), name});
    }
    return points;
}

//! A point (elevation, azimuth) of the zenith view of a whole sky: north up, east to the right.
QPointF inZenithSky(double elevation, double azimuth)
{
    const double r = ((90.0 - elevation) / 180.0) / 0.501;
    const double a = azimuth * pi / 180.0;
    return QPointF(0.5 + 0.5 * r * std::sin(a), 0.5 - 0.5 * r * std::cos(a));
}

/*!
 * The lines of the program's log that the demo does not cause: the platform's (a session without
 * a runtime directory, the offscreen windows), the program's report on reading the cluster, and
 * the end of a run, when the broker goes.
 */
QStringList linesNotOfTheDemo(const QString& log)
{
    static const QStringList others{QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"),
                                    QStringLiteral("This plugin does not support propagateSizeHints()"),
                                    QStringLiteral("Importing cluster ('Debris') orbit data : 2 file(s) ..."),
                                    QStringLiteral("Connection error to Broker: The remote host closed the connection"),
                                    QStringLiteral("Closing application on Broker connection lost")};
    QStringList left;
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const bool other = std::any_of(others.cbegin(), others.cend(),
                                       [&line](const QString& start) { return line.startsWith(start); });
        if (!other)
            left << line;
    }
    return left;
}

QPointF middle(const QPointF& a, const QPointF& b)
{
    return (a + b) / 2.0;
}

//! Whether \a c is \a over with \a colour laid on it at \a opacity, each channel within \a tolerance.
bool blended(const QColor& c, const QColor& over, const QColor& colour, double opacity, int tolerance)
{
    auto channel = [&](int on, int under) { return opacity * on + (1.0 - opacity) * under; };
    return std::abs(c.red() - channel(colour.red(), over.red())) <= tolerance &&
           std::abs(c.green() - channel(colour.green(), over.green())) <= tolerance &&
           std::abs(c.blue() - channel(colour.blue(), over.blue())) <= tolerance;
}

const QColor cityColour(0xff, 0x00, 0x00);
const QColor amazonColour(0x00, 0xff, 0x00);
const QColor routeColour(0xe0, 0x40, 0xff);
const QColor svalbardColour(0x40, 0xc0, 0xff);
const QColor leoColour(0x00, 0xff, 0x00);
const QColor footprintColour(0xff, 0x00, 0x00);
const QColor traceColour(0xff, 0x80, 0x00);
const double traceOpacity = 0.5;
const QColor targetColour(0xff, 0x30, 0x30);
const QColor limitColour(0x30, 0xff, 0x90);
const QColor zoneColour(0xff, 0x00, 0xff);

} // namespace

class TestProgramDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void view_data();
    void view();
    void cameraOfTheSatellite();

private:
    //! Starts the demo's view \a clientId in \a mode and plays the demo's commands to it.
    bool playDemo(ProgramSession& run, int clientId, const QString& mode, QString* why);
};

bool TestProgramDemo::playDemo(ProgramSession& run, int clientId, const QString& mode, QString* why)
{
    run.project = DemoCommands::missionPath();
    run.clientId = clientId;
    run.mode = mode;
    if (!run.start(why))
        return false;
    // Each time step is drawn before the next: the trace grows a footprint a step.
    for (const QString& line : DemoCommands::lines(mode)) {
        run.send(line);
        if (line.startsWith(QLatin1String("TIME ")) && !run.sync(why))
            return false;
    }
    return run.sync(why);
}

void TestProgramDemo::view_data()
{
    QTest::addColumn<int>("clientId");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("map");
    QTest::newRow("equirectangular map") << 1 << "surface" << int(Equirectangular);
    QTest::newRow("Mercator map") << 2 << "surface" << int(Mercator);
    QTest::newRow("polar map") << 3 << "surface" << int(Polar);
    QTest::newRow("zenith view of Kourou") << 4 << "zenith" << int(Zenith);
    QTest::newRow("sky from Polar") << 5 << "sky" << int(Sky);
}

void TestProgramDemo::view()
{
    QFETCH(int, clientId);
    QFETCH(QString, mode);
    QFETCH(int, map);
    const Map kind = Map(map);
    const int frame = ProgramRun::viewFrameWidth();
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));

    ProgramSession run;
    QString why;
    QVERIFY2(playDemo(run, clientId, mode, &why), qPrintable(why));
    auto pixelIn = [&](const QImage& image, const QPointF& scene) {
        return ProgramRun::fittedPixel(image.size(), sceneSize(kind), scene, frame);
    };
    // The South Pacific is deep blue, the Sahara sand; the imagery is decoded in the background.
    auto imageryShown = [&](const QImage& image) {
        const QColor ocean = image.pixelColor(pixelIn(image, onMap(kind, QPointF(-30.0, -140.0))).toPoint());
        const QColor land = image.pixelColor(pixelIn(image, onMap(kind, QPointF(23.0, 12.0))).toPoint());
        return ocean.blue() > ocean.red() + 30 && land.red() > land.blue() + 30;
    };
    const bool surface = kind != Zenith && kind != Sky;
    const QImage shot = run.screenshotWhen(QStringLiteral("demo"), [&](const QImage& image) {
        if (kind == Sky)
            return ProgramRun::brightSpots(image) >= 100;
        return !surface || !ProgramRun::haveImagery() || imageryShown(image);
    });
    QVERIFY2(run.finish(&why), qPrintable(why));
    QVERIFY2(!shot.isNull(), qPrintable(run.errors()));
    // No warning of the demo's own making: layers of another map, events of a satellite the view
    // cannot show, a switch for an entity the view lacks.
    const QStringList warnings = linesNotOfTheDemo(run.errors());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));

    QVector<QPointF> places;
    QStringList faults;
    auto expect = [&](const QPointF& scene, const QColor& colour, const QString& what, int radius = 3) {
        const QPointF at = pixelIn(shot, scene);
        places << at;
        if (!ProgramRun::colourNear(shot, at, colour, radius))
            faults << QStringLiteral("no %1 at (%2, %3)").arg(what).arg(at.x()).arg(at.y());
    };
    auto geo = [&](double latitude, double longitude) { return onMap(kind, QPointF(latitude, longitude)); };

    if (surface) {
        for (const DataPoint& city : dataPoints(QStringLiteral("cities.txt")))
            expect(geo(city.first, city.second), cityColour, city.name);
        // London to Paris: the region's name is written over its middle.
        const QVector<DataPoint> route = dataPoints(QStringLiteral("route.txt"));
        expect(middle(geo(route[0].first, route[0].second), geo(route[1].first, route[1].second)), routeColour,
               QStringLiteral("route"));
        if (kind != Polar) {
            // The western edge of the Amazon, away from the satellite's trace.
            const QVector<DataPoint> amazon = dataPoints(QStringLiteral("amazon.txt"));
            expect(middle(geo(amazon[5].first, amazon[5].second), geo(amazon[0].first, amazon[0].second)), amazonColour,
                   QStringLiteral("Amazon"));
        }
        expect(geo(78.23, 15.39), svalbardColour, QStringLiteral("Svalbard"));
        if (ProgramRun::haveImagery() && !imageryShown(shot))
            faults << QStringLiteral("no imagery");
    } else if (kind == Zenith) {
        for (const DataPoint& target : dataPoints(QStringLiteral("targets.txt")))
            expect(inZenithSky(target.first, target.second), targetColour, target.name);
        const QVector<DataPoint> limit = dataPoints(QStringLiteral("limit.txt"));
        for (int i = 0; i + 1 < limit.size(); ++i)
            expect(middle(inZenithSky(limit[i].first, limit[i].second),
                          inZenithSky(limit[i + 1].first, limit[i + 1].second)),
                   limitColour, QStringLiteral("limit %1").arg(i));
        const QVector<DataPoint> zone = dataPoints(QStringLiteral("zone.txt"));
        for (int i = 0; i < zone.size(); ++i) {
            const DataPoint& next = zone[(i + 1) % zone.size()];
            expect(middle(inZenithSky(zone[i].first, zone[i].second), inZenithSky(next.first, next.second)), zoneColour,
                   QStringLiteral("zone side %1").arg(i));
        }
    } else {
        const int spots = ProgramRun::brightSpots(shot);
        if (spots < 100)
            faults << QStringLiteral("%1 stars").arg(spots);
    }
    if (!faults.isEmpty())
        QFAIL(qPrintable(faults.join(QStringLiteral("; ")) + QStringLiteral("; screenshot: ") +
                         ProgramRun::keepFailure(shot, QStringLiteral("program-demo-") + name, places)));
}

// LEO's camera on the equirectangular map: the view follows the satellite, zoomed in, so that
// the satellite is in the middle of the picture; its footprint is drawn around it, and the trace
// the footprint swept is the trace colour laid over the map, where switching the trace off shows
// the map alone.
void TestProgramDemo::cameraOfTheSatellite()
{
    ProgramSession run;
    QString why;
    QVERIFY2(playDemo(run, 1, QStringLiteral("surface"), &why), qPrintable(why));
    run.send(QStringLiteral("CMD PROP SelectObject \"Earth|LEO\""));
    run.send(QStringLiteral("CMD PROP ViewInfos 2000 2000 0 0"));
    // Zoomed in, the view gains its scroll bars at a later layout pass: the picture is taken
    // once two in a row are the same, so that the next one, without the trace, lies over it.
    QImage previous;
    const QImage withTrace = run.screenshotWhen(QStringLiteral("trace"), [&](const QImage& image) {
        const bool settled = image == previous;
        previous = image;
        return settled;
    });
    run.send(QStringLiteral("CMD STRUCT AimTraceVisible \"Earth|LEO|Bus|Camera\" false"));
    const QImage withoutTrace = run.screenshot(QStringLiteral("no-trace"));
    QVERIFY2(run.finish(&why), qPrintable(why));
    QVERIFY2(!withTrace.isNull() && !withoutTrace.isNull(), qPrintable(run.errors()));
    QCOMPARE(withoutTrace.size(), withTrace.size());

    const QPointF centre(withTrace.width() / 2.0, withTrace.height() / 2.0);
    QStringList faults;
    if (!ProgramRun::colourNear(withTrace, centre, leoColour, 8))
        faults << QStringLiteral("LEO is not in the middle");
    int footprint = 0;
    int trace = 0;
    for (int y = 0; y < withTrace.height(); ++y)
        for (int x = 0; x < withTrace.width(); ++x) {
            const double d = std::hypot(x - centre.x(), y - centre.y());
            const QColor c = withTrace.pixelColor(x, y);
            if (d > 10.0 && d < 120.0 && ProgramRun::colourNear(withTrace, QPointF(x, y), footprintColour, 0, 40))
                ++footprint;
            if (d > 120.0 && c != withoutTrace.pixelColor(x, y) &&
                blended(c, withoutTrace.pixelColor(x, y), traceColour, traceOpacity, 12))
                ++trace;
        }
    if (footprint < 50)
        faults << QStringLiteral("%1 footprint pixels around LEO").arg(footprint);
    if (trace < 500)
        faults << QStringLiteral("%1 trace pixels behind LEO").arg(trace);
    if (!faults.isEmpty())
        QFAIL(qPrintable(faults.join(QStringLiteral("; ")) + QStringLiteral("; screenshots: ") +
                         ProgramRun::keepPair(withoutTrace, withTrace, QStringLiteral("program-demo-trace"))));
}

QTEST_MAIN(TestProgramDemo)
#include "tst_ProgramDemo.moc"
