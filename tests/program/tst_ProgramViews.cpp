// The whole program in each of its views, through the stand-in broker: where the map's closed
// form and the view's fit say the station and the satellite with geographic data must be, the
// screenshot shows their icons; the imagery is ocean and land where the world has them; the sky
// view shows stars, the brightest at their catalogue places.

#include "ProgramMission.h"
#include "ProgramRun.h"
#include "ProgramSession.h"

#include <QtTest>

#include <cmath>

namespace {

using namespace ProgramMission;
using ProgramRun::brightSpots;

} // namespace

class TestProgramViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void view_data();
    void view();
};

void TestProgramViews::view_data()
{
    QTest::addColumn<int>("clientId");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("map");
    QTest::addColumn<double>("hours");
    QTest::newRow("equirectangular map") << 1 << "surface" << int(Equirectangular) << 12.0;
    QTest::newRow("Mercator map") << 2 << "surface" << int(Mercator) << 12.0;
    QTest::newRow("polar map") << 3 << "surface" << int(Polar) << 12.0;
    QTest::newRow("zenith view of the station") << 4 << "zenith" << int(Zenith) << 16.0;
    QTest::newRow("sky from the satellite") << 5 << "sky" << int(Sky) << 12.0;
}

void TestProgramViews::view()
{
    QFETCH(int, clientId);
    QFETCH(QString, mode);
    QFETCH(int, map);
    QFETCH(double, hours);
    const Map kind = Map(map);

    const int frame = ProgramRun::viewFrameWidth();
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    auto pixelIn = [&](const QImage& image, const QPointF& scene) {
        return ProgramRun::fittedPixel(image.size(), sceneSize(kind), scene, frame);
    };
    // Where the map shows the satellite, the station, and the sea and the land (the South Pacific
    // is deep blue, the Sahara sand: the texture is placed and not mirrored).
    const QPointF satelliteScene =
        kind == Zenith ? inZenithView(station, drifterAt(hours), drifterAltitude) : onMap(kind, drifterAt(hours));
    const QPointF oceanScene = onMap(kind, QPointF(-30.0, -140.0));
    const QPointF landScene = onMap(kind, QPointF(23.0, 12.0));
    auto imageryShown = [&](const QImage& image) {
        const QColor ocean = image.pixelColor(pixelIn(image, oceanScene).toPoint());
        const QColor land = image.pixelColor(pixelIn(image, landScene).toPoint());
        return ocean.blue() > ocean.red() + 30 && land.red() > land.blue() + 30;
    };

    ProgramSession run;
    run.clientId = clientId;
    run.mode = mode;
    QString why;
    QVERIFY2(run.start(&why), qPrintable(why));
    run.send(QStringLiteral("CMD PROP WindowGeometry 0 0 900 600"));
    run.showMission();
    run.setTime(hours);
    // The time is drawn at the clock's next pass, the stars and the imagery once they are read.
    const QImage shot = run.screenshotWhen(QStringLiteral("view"), [&](const QImage& image) {
        if (kind == Sky)
            return brightSpots(image) >= 100;
        if (!ProgramRun::colourNear(image, pixelIn(image, satelliteScene), drifterColour))
            return false;
        return kind == Zenith || !ProgramRun::haveImagery() || imageryShown(image);
    });
    QVERIFY2(run.finish(&why), qPrintable(why));
    QVERIFY2(!shot.isNull(), qPrintable(run.errors()));
    auto pixel = [&](const QPointF& scene) { return pixelIn(shot, scene); };

    QVector<QPointF> places;
    QStringList faults;
    auto expectIcon = [&](const QPointF& at, const QColor& colour, const char* what) {
        places << at;
        if (!ProgramRun::colourNear(shot, at, colour))
            faults << QStringLiteral("no %1 at (%2, %3)").arg(QLatin1String(what)).arg(at.x()).arg(at.y());
    };

    if (kind == Sky) {
        const int spots = brightSpots(shot);
        if (spots < 100)
            faults << QStringLiteral("%1 stars").arg(spots);
        // The two brightest, at their catalogue places (J2000).
        expectIcon(pixel(onMap(kind, QPointF(-16.7161, 101.2872))), Qt::white, "Sirius");
        expectIcon(pixel(onMap(kind, QPointF(-52.6957, 95.9880))), Qt::white, "Canopus");
    } else if (kind == Zenith) {
        expectIcon(pixel(satelliteScene), drifterColour, "satellite icon");
    } else {
        expectIcon(pixel(onMap(kind, station)), stationColour, "station icon");
        expectIcon(pixel(satelliteScene), drifterColour, "satellite icon");
    }
    if (!faults.isEmpty())
        QFAIL(qPrintable(faults.join(QStringLiteral("; ")) + QStringLiteral("; screenshot: ") +
                         ProgramRun::keepFailure(shot, QStringLiteral("program-") + name, places)));
    if (kind == Sky || kind == Zenith)
        return;

    if (!ProgramRun::haveImagery())
        QSKIP("The Natural Earth II imagery was not fetched at configure time");
    if (!imageryShown(shot)) {
        const QPointF oceanPixel = pixel(oceanScene);
        const QPointF landPixel = pixel(landScene);
        QFAIL(qPrintable(
            QStringLiteral("ocean %1, land %2; screenshot: %3")
                .arg(shot.pixelColor(oceanPixel.toPoint()).name(), shot.pixelColor(landPixel.toPoint()).name(),
                     ProgramRun::keepFailure(shot, QStringLiteral("program-") + name, {oceanPixel, landPixel}))));
    }
}

QTEST_MAIN(TestProgramViews)
#include "tst_ProgramViews.moc"
