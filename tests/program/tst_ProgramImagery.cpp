// The whole program on a mission whose Earth lists its built-in pictures and then a tile pyramid,
// as the demo mission used to (so the pyramid is stacked first and the pictures go into the scene
// as items): the broker moves the projection centre, and the imagery follows. Each screenshot's imagery is
// compared with the built-in picture as the map's own formulas place it for the new centre
// (shifted and wrapped round on the cylindrical maps, turned on the polar map); when the picture
// was shown before the move, also with the first screenshot shifted by the move. The view grid is
// hidden and nothing else of the mission is shown, so that the comparison sees the imagery alone.
// The test mission's pictures alone are painted in the scene's background: its polar map, tilted,
// is counted for pixels left undrawn as well.

#include "FailureFiles.h"
#include "ImageryCheck.h"
#include "ProgramMission.h"
#include "ProgramRun.h"
#include "ProgramSession.h"

#include "Geometry/PolarProjection.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using namespace ProgramMission;

// The names of the screenshots this test keeps when a check fails.
const QString failurePrefix = QStringLiteral("program-imagery-");

QString stackedMission()
{
    return QStringLiteral(ORBISCAN_TEST_DATA "/program/stacked-layers.xml");
}

// The fitted view's scene-to-screenshot transform (ProgramRun::fittedPixel as a transform).
QTransform fitted(const QSize& shot, const QSizeF& scene)
{
    const QPointF origin = ProgramRun::fittedPixel(shot, scene, QPointF(0, 0), ProgramRun::viewFrameWidth());
    const QPointF unit = ProgramRun::fittedPixel(shot, scene, QPointF(1, 1), ProgramRun::viewFrameWidth());
    return QTransform(unit.x() - origin.x(), 0, 0, unit.y() - origin.y(), origin.x(), origin.y());
}

// Pure black pixels of the map's own area, at least 3 pixels within its edges or rims: the
// background where no imagery is drawn.
int undrawn(const QImage& image, Map map)
{
    const QTransform toImage = fitted(image.size(), sceneSize(map));
    if (map == Polar)
        return ImageryCheck::blackInsideDiscs(image, toImage, 3.0);
    const QRect area = toImage.mapRect(QRectF(QPointF(0, 0), sceneSize(map))).toAlignedRect().adjusted(3, 3, -3, -3);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.valid(x, y) && (image.pixel(x, y) & 0xffffff) == 0 ? 1 : 0;
    return count;
}

// What the map's imagery is in a screenshot of \a size: the built-in picture of the map placed
// for the centre longitude (cylindrical maps) or turned to the orientation (polar map).
std::function<bool(int, int, QRgb*)> pictureAsPlaced(const QSize& size, Map map, double centreLongitude,
                                                     const QQuaternion& orientation)
{
    const QTransform toImage = fitted(size, sceneSize(map));
    const QTransform toScene = toImage.inverted();
    if (map == Polar) {
        const QImage texture = QImage(QStringLiteral(ORBISCAN_BINARY_DIR "/resources/textures/earthPolar.png"))
                                   .convertToFormat(QImage::Format_RGB32);
        auto turned = std::make_shared<Orbiscan::Geometry::PolarProjection>();
        turned->setOrientation(orientation);
        return [texture, turned, toScene](int x, int y, QRgb* want) {
            return ImageryCheck::turnedPolarPixel(texture, *turned, toScene.map(QPointF(x + 0.5, y + 0.5)), 0.01, want);
        };
    }
    // The picture scaled as the view shows it, then moved: the point of longitude lon is at
    // x = (180 + lon + centre) / 360 of the map's width.
    const QString name = map == Mercator ? QStringLiteral("earthMercator") : QStringLiteral("earthEquirectangular");
    const QRectF area = toImage.mapRect(QRectF(QPointF(0, 0), sceneSize(map)));
    const QImage picture = QImage(QStringLiteral(ORBISCAN_BINARY_DIR "/resources/textures/%1.png").arg(name))
                               .convertToFormat(QImage::Format_RGB32)
                               .scaled(area.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double shift = centreLongitude / 360.0 * area.width();
    const double seam = std::fmod(shift + 2.0 * area.width(), area.width());
    return [picture, area, shift, seam](int x, int y, QRgb* want) {
        const QPointF at(x + 0.5 - area.left(), y + 0.5 - area.top());
        // Off the map's edges and the seam, where pixels blend with the background.
        if (at.x() < 3 || at.x() > area.width() - 3 || at.y() < 3 || at.y() > area.height() - 3 ||
            std::abs(at.x() - seam) < 3)
            return false;
        return ImageryCheck::shiftedPixel(picture, int(at.x()), int(at.y()), shift, 0.0, area.width(), want);
    };
}

// How the second screenshot matches the first, the map moved by the centre longitude.
ImageryCheck::Difference againstFirst(const QImage& first, const QImage& second, Map map, double centreLongitude)
{
    const QRectF area = fitted(first.size(), sceneSize(map)).mapRect(QRectF(QPointF(0, 0), sceneSize(map)));
    const double shift = centreLongitude / 360.0 * area.width();
    const double seam = area.left() + std::fmod(shift + 2.0 * area.width(), area.width());
    return ImageryCheck::compare(second, [&](int x, int y, QRgb* want) {
        if (x < area.left() + 3 || x > area.right() - 3 || y < area.top() + 3 || y > area.bottom() - 3 ||
            std::abs(x + 0.5 - seam) < 3)
            return false;
        return ImageryCheck::shiftedPixel(first, x, y, shift, area.left(), area.width(), want);
    });
}

QString quaternionText(const QQuaternion& q)
{
    return QStringLiteral("\"%1 %2 %3 %4\"")
        .arg(double(q.scalar()), 0, 'f', 6)
        .arg(double(q.x()), 0, 'f', 6)
        .arg(double(q.y()), 0, 'f', 6)
        .arg(double(q.z()), 0, 'f', 6);
}

} // namespace

class TestProgramImagery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void followsTheCentre_data();
    void followsTheCentre();

private:
    QMap<QString, QDateTime> failureFiles_;
};

void TestProgramImagery::initTestCase()
{
    if (!ProgramRun::haveImagery())
        QSKIP("The Natural Earth II imagery was not fetched at configure time");
}

void TestProgramImagery::init()
{
    failureFiles_ = FailureFiles::listed(failurePrefix);
}

void TestProgramImagery::cleanup()
{
    if (QTest::currentTestFailed())
        return;
    const QStringList written = FailureFiles::writtenSince(failureFiles_, failurePrefix);
    QVERIFY2(written.isEmpty(),
             qPrintable(QStringLiteral("a passing run wrote failure files: ") + written.join(QStringLiteral(", "))));
}

void TestProgramImagery::followsTheCentre_data()
{
    QTest::addColumn<int>("map");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<bool>("shownFirst"); // the imagery shown before the move, or only after it
    QTest::addColumn<QQuaternion>("centre");
    // The mission with the tile pyramid stacked first, or the test mission (its built-in pictures
    // alone).
    QTest::addColumn<bool>("stacked");
    const QQuaternion quarter = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    const QQuaternion tilt = QQuaternion::fromAxisAndAngle(1, 0, 0, 30);
    const QString equirectangular = QStringLiteral("Natural Earth II");
    QTest::newRow("equirectangular map, centre moved after the picture was shown")
        << int(Equirectangular) << equirectangular << true << quarter << true;
    QTest::newRow("equirectangular map, centre moved while the picture was hidden")
        << int(Equirectangular) << equirectangular << false << quarter << true;
    QTest::newRow("equirectangular map, tile pyramid shown, then centre moved")
        << int(Equirectangular) << QStringLiteral("Natural Earth II tiles") << true
        << QQuaternion::fromAxisAndAngle(0, 0, 1, -125) << true;
    QTest::newRow("equirectangular map, centre moved, then the tile pyramid shown first")
        << int(Equirectangular) << QStringLiteral("Natural Earth II tiles") << false
        << QQuaternion::fromAxisAndAngle(0, 0, 1, -125) << true;
    QTest::newRow("Mercator map, centre moved after the picture was shown")
        << int(Mercator) << QStringLiteral("Natural Earth II (Mercator)") << true << quarter << true;
    QTest::newRow("Mercator map, centre moved while the picture was hidden")
        << int(Mercator) << QStringLiteral("Natural Earth II (Mercator)") << false << quarter << true;
    QTest::newRow("polar map, turned about the pole after the picture was shown")
        << int(Polar) << QStringLiteral("Natural Earth II (polar)") << true << quarter << true;
    QTest::newRow("polar map, turned about the pole while the picture was hidden")
        << int(Polar) << QStringLiteral("Natural Earth II (polar)") << false << quarter << true;
    QTest::newRow("polar map, tilted 30 degrees about x after the picture was shown")
        << int(Polar) << QStringLiteral("Natural Earth II (polar)") << true << tilt << true;
    QTest::newRow("polar map with the built-in pictures alone, tilted 30 degrees about x after the picture was shown")
        << int(Polar) << QStringLiteral("Natural Earth II (polar)") << true << tilt << false;
}

void TestProgramImagery::followsTheCentre()
{
    QFETCH(int, map);
    QFETCH(QString, layer);
    QFETCH(bool, shownFirst);
    QFETCH(QQuaternion, centre);
    QFETCH(bool, stacked);
    const Map kind = Map(map);
    const bool tiles = layer.endsWith(QLatin1String("tiles"));
    const QString picture = kind == Mercator ? QStringLiteral("Natural Earth II (Mercator)")
                            : kind == Polar  ? QStringLiteral("Natural Earth II (polar)")
                                             : QStringLiteral("Natural Earth II");
    // The cylindrical maps take the yaw of the orientation as their centre longitude.
    const double centreLongitude =
        kind == Polar
            ? 0.0
            : std::atan2(2.0 * (centre.scalar() * centre.z()), 1.0 - 2.0 * centre.z() * centre.z()) * 180.0 / pi;

    ProgramSession run;
    if (stacked)
        run.project = stackedMission();
    run.clientId = kind == Mercator ? 2 : kind == Polar ? 3 : 1;
    QString why;
    QVERIFY2(run.start(&why), qPrintable(why));
    run.send(QStringLiteral("CMD PROP WindowGeometry 0 0 900 600"));
    run.send(QStringLiteral("CMD PROP ViewGridVisibility false"));
    // Stacked above the tile pyramid, the built-in picture is an item and shows at once; the tile
    // pyramid once the broker shows it, with the picture above it hidden. The test mission's
    // pictures are painted in the background once shown.
    if (!stacked)
        run.send(QStringLiteral("CMD STRUCT LayerVisible \"Earth|%1\" true").arg(picture));
    if (tiles)
        run.send(QStringLiteral("CMD STRUCT LayerVisible \"Earth|%1\" false").arg(picture));
    const QString layerLine = QStringLiteral("CMD STRUCT LayerVisible \"Earth|%1\" ").arg(layer);
    if (!shownFirst)
        run.send(layerLine + QStringLiteral("false"));
    else if (tiles)
        run.send(layerLine + QStringLiteral("true"));

    // Imagery is decoded (and tiles loaded) in the background: the picture is ready once it
    // covers the map and two screenshots agree.
    QImage previous;
    auto drawn = [&](const QImage& image) {
        const bool ready = undrawn(image, kind) == 0 && image == previous;
        previous = image;
        return ready;
    };
    QImage first;
    if (shownFirst) {
        first = run.screenshotWhen(QStringLiteral("first"), drawn);
        QVERIFY2(!first.isNull(), qPrintable(run.errors()));
        // The screenshot is kept only when the check fails: the message is built before the check.
        const int holesBefore = undrawn(first, kind);
        if (holesBefore != 0)
            QFAIL(qPrintable(QStringLiteral("%1 pixels of the map undrawn before the move; screenshot: %2")
                                 .arg(holesBefore)
                                 .arg(ProgramRun::keepFailure(first, QStringLiteral("program-imagery-first"), {}))));
    }
    run.send(QStringLiteral("CMD PROP ProjectionCenter %1").arg(quaternionText(centre)));
    if (!shownFirst)
        run.send(layerLine + QStringLiteral("true"));
    previous = QImage();
    const QImage second = run.screenshotWhen(QStringLiteral("second"), drawn);
    QVERIFY2(run.finish(&why), qPrintable(why));
    QVERIFY2(!second.isNull(), qPrintable(run.errors()));

    const int holes = undrawn(second, kind);
    // The screenshot places the fitted map to within a pixel of what the fit's formula gives (the
    // view centres itself on whole pixels): the picture is matched within 2 pixels of it.
    const QImage expected =
        ImageryCheck::expectedImage(second.size(), pictureAsPlaced(second.size(), kind, centreLongitude, centre));
    QPoint offset;
    const ImageryCheck::Difference toPicture = ImageryCheck::compareRegistered(second, expected, 2, &offset);
    ImageryCheck::Difference toFirst;
    if (shownFirst && kind != Polar)
        toFirst = againstFirst(first, second, kind, centreLongitude);
    qInfo("%s: %d pixels undrawn; against the picture placed by the map (matched %d, %d pixels off the fit): "
          "mean difference %.2f, %lld of %lld pixels far off; against the first screenshot shifted: mean %.2f, "
          "%lld of %lld far off",
          QTest::currentDataTag(), holes, offset.x(), offset.y(), toPicture.mean, toPicture.far, toPicture.compared,
          toFirst.mean, toFirst.far, toFirst.compared);

    QStringList faults;
    if (holes > 0)
        faults << QStringLiteral("%1 pixels of the map undrawn").arg(holes);
    // Resampling: the view smooths the picture where the expectation was scaled once (the
    // cylindrical maps), and the polar map reads it at other points than the pixel-exact
    // expectation does, whole-pixel registration leaving up to half a pixel; the tiles are a
    // finer picture of the same world than the built-in one, and agree with it only to within
    // the detail that the latter lost.
    const double pictureLimit = tiles ? 12.0 : kind == Polar ? 6.0 : 3.0;
    if (toPicture.compared < 50000 || toPicture.mean > pictureLimit || toPicture.far > toPicture.compared / 100)
        faults << QStringLiteral("against the picture placed by the map: mean difference %1, %2 of %3 pixels far off")
                      .arg(toPicture.mean)
                      .arg(toPicture.far)
                      .arg(toPicture.compared);
    // The move is not a whole number of pixels: the two screenshots smooth the picture a little
    // differently.
    if (shownFirst && kind != Polar &&
        (toFirst.compared < 50000 || toFirst.mean > 3.0 || toFirst.far > toFirst.compared / 200))
        faults << QStringLiteral("against the first screenshot shifted: mean difference %1, %2 of %3 pixels far off")
                      .arg(toFirst.mean)
                      .arg(toFirst.far)
                      .arg(toFirst.compared);
    if (!faults.isEmpty()) {
        const QString name =
            QStringLiteral("program-imagery-") +
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(',');
        // Beside the screenshots, the picture they were compared with.
        QDir().mkpath(RenderCheck::failureDirectory());
        expected.save(RenderCheck::failureDirectory() + QLatin1Char('/') + name + QStringLiteral(".expected.png"));
        QFAIL(qPrintable(
            faults.join(QStringLiteral("; ")) + QStringLiteral("; screenshots: ") +
            (shownFirst ? ProgramRun::keepPair(first, second, name) : ProgramRun::keepFailure(second, name, {}))));
    }
}

QTEST_MAIN(TestProgramImagery)
#include "tst_ProgramImagery.moc"
