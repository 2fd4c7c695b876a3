// The map window's imagery under a Control-drag of the projection centre: the controller and its
// view on a mission whose Earth lists a built-in picture and, last, a tile pyramid (so that the
// pyramid is stacked first and the picture goes into the scene as an item, as on the demo
// mission), the mouse driven through the window system. After the drag, the imagery shows the
// first picture shifted by the move on the equirectangular map, and the starting picture turned
// by the move on the polar map.

#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "Carto/Project.h"
#include "Deadline.h"
#include "Geometry/CurrentCoordSystem.h"
#include "Geometry/PolarProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/Scene.h"
#include "ImageryCheck.h"
#include "ProjectFile.h"
#include "TilePyramid.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Orbiscan::App::WorldView;
using Controller = Orbiscan::App::Orbiscan;

namespace {

// The map in its window, fitted.
struct Window
{
    std::unique_ptr<Controller> controller;
    WorldView view;

    QImage grab() { return view.viewport()->grab().toImage(); }
    QPoint pixelOf(const QPointF& scene) const { return view.mapFromScene(scene); }
    QPoint inWindow(const QPoint& viewportPoint) { return view.viewport()->mapTo(&view, viewportPoint); }
    Orbiscan::Geometry::Projection* projection() const { return controller->getProject()->getProjection(); }
};

// Pure black pixels of the map's own area: its background where no imagery is drawn.
int undrawn(const QImage& image, const QTransform& toImage, bool polar)
{
    if (polar)
        return ImageryCheck::blackInsideDiscs(image, toImage, 3.0);
    const QRect map = toImage.mapRect(QRectF(0, 0, 2, 1)).toAlignedRect().adjusted(3, 3, -3, -3);
    int count = 0;
    for (int y = map.top(); y <= map.bottom(); ++y)
        for (int x = map.left(); x <= map.right(); ++x)
            count += image.valid(x, y) && (image.pixel(x, y) & 0xffffff) == 0 ? 1 : 0;
    return count;
}

} // namespace

class TestCentreDragImagery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void imageryFollowsTheDrag_data();
    void imageryFollowsTheDrag();

private:
    QTemporaryDir dir_;
};

void TestCentreDragImagery::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
    if (!QFileInfo::exists(QStringLiteral(":/textures/earthEquirectangular.png")))
        QSKIP("built without Natural Earth II: no built-in textures");
    QVERIFY(dir_.isValid());
    QVERIFY(TilePyramid::writePyramid(dir_.filePath(QStringLiteral("tiles")), 2, 64));
}

void TestCentreDragImagery::cleanup()
{
    Orbiscan::Geometry::setCurrentCoordSystem(nullptr);
}

void TestCentreDragImagery::imageryFollowsTheDrag_data()
{
    QTest::addColumn<QString>("projection");
    QTest::addColumn<QString>("shown"); // the layer shown: the built-in picture, or the tiles alone
    QTest::addColumn<QPointF>("press"); // scene point
    QTest::addColumn<QPoint>("move");   // view pixels
    QTest::newRow("equirectangular, the built-in picture above the tiles, dragged east")
        << "Equirectangular"
        << "Picture" << QPointF(1.0, 0.5) << QPoint(90, 0);
    QTest::newRow("equirectangular, the built-in picture above the tiles, dragged west across the seam")
        << "Equirectangular"
        << "Picture" << QPointF(0.3, 0.4) << QPoint(-140, 12);
    QTest::newRow("equirectangular, the tiles alone, dragged east") << "Equirectangular"
                                                                    << "Tiles" << QPointF(1.0, 0.5) << QPoint(90, 0);
    QTest::newRow("polar, the built-in picture above the tiles, dragged in the north disc")
        << "Polar"
        << "Picture" << QPointF(0.5, 0.5) << QPoint(70, 40);
}

void TestCentreDragImagery::imageryFollowsTheDrag()
{
    QFETCH(QString, projection);
    QFETCH(QString, shown);
    QFETCH(QPointF, press);
    QFETCH(QPoint, move);
    const bool polar = projection == QLatin1String("Polar");

    ProjectFile file;
    file.projection = projection;
    file.earthContent = QStringLiteral("<layers><builtin name=\"Picture\"/>"
                                       "<localTiles name=\"Tiles\" path=\"%1\" projection=\"Equirectangular\"/>"
                                       "</layers>")
                            .arg(dir_.filePath(QStringLiteral("tiles")));
    const QString path = file.write(QDir(dir_.path()), QStringLiteral("%1-%2.xml").arg(projection, shown));
    Window w;
    w.controller = std::make_unique<Controller>(3, 0, QFileInfo(path), QDir(QString()), QDir(QString()),
                                                Orbiscan::Carto::SurfaceMode);
    w.controller->setWorldView(&w.view);
    // The imagery alone: the view grid's lines and labels keep their places on the screen.
    emit w.controller->getProject()->sigChangeViewGridVisibility(false);
    if (shown == QLatin1String("Tiles")) {
        w.controller->getProject()->slotChangeLayerVisibility(QStringLiteral("Earth|Picture"), false);
        w.controller->getProject()->slotChangeLayerVisibility(QStringLiteral("Earth|Tiles"), true);
    }
    w.view.resize(820, 440);
    w.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.view, Deadline::generousMs));
    const QTransform toImage = w.view.viewportTransform();

    // The imagery is decoded and the tiles loaded in the background: painted until it covers the
    // map and stays as it is.
    auto settled = [&](QImage* image) {
        QImage previous;
        return QTest::qWaitFor(
            [&] {
                *image = w.grab();
                const bool still = undrawn(*image, toImage, polar) == 0 && *image == previous;
                previous = *image;
                return still;
            },
            Deadline::generousMs);
    };
    QImage before;
    QVERIFY2(settled(&before), "the imagery did not show");

    // Control-drag through the window system, a painted frame between two steps (a step made
    // while a frame is pending is dropped).
    QWindow* window = w.view.windowHandle();
    const QPoint from = w.pixelOf(press);
    QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, w.inWindow(from));
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(window, w.inWindow(from + move * i / steps));
        w.grab();
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, w.inWindow(from + move));
    QImage after;
    QVERIFY2(settled(&after), "the imagery did not show after the drag");

    ImageryCheck::Difference difference;
    if (polar) {
        const auto* turned = dynamic_cast<Orbiscan::Geometry::PolarProjection*>(w.projection());
        QVERIFY(turned);
        QVERIFY(!qFuzzyCompare(turned->orientation(), QQuaternion()));
        const QImage texture =
            QImage(QStringLiteral(":/textures/earthPolar.png")).convertToFormat(QImage::Format_RGB32);
        const QTransform toScene = toImage.inverted();
        difference = ImageryCheck::compare(after, [&](int x, int y, QRgb* want) {
            return ImageryCheck::turnedPolarPixel(texture, *turned, toScene.map(QPointF(x + 0.5, y + 0.5)), 0.01, want);
        });
    } else {
        // The map moved with the pointer: its picture by the centre's longitude, wrapped round.
        const double centre = w.projection()->centreLongitude();
        QVERIFY(std::abs(centre) > 5.0);
        const double left = toImage.map(QPointF(0, 0)).x();
        const double width = toImage.m11() * 2.0;
        const double shift = centre / 180.0 * toImage.m11();
        const double seam = left + std::fmod(shift + 2.0 * width, width);
        difference = ImageryCheck::compare(after, [&](int x, int y, QRgb* want) {
            // Off the map's edges and the seam, where pixels blend with the background.
            if (x < left + 3 || x > left + width - 3 || std::abs(x + 0.5 - seam) < 3)
                return false;
            return ImageryCheck::shiftedPixel(before, x, y, shift, left, width, want);
        });
    }
    qInfo("%s: mean difference %.2f over %lld pixels, %lld pixels off by more than 48", QTest::currentDataTag(),
          difference.mean, difference.compared, difference.far);
    QVERIFY(difference.compared > 50000);
    // The cylindrical map moved by whole pixels (the pointer's): the same pixels again, but for
    // smoothing at the edges of the pieces. The polar map is compared with a nearest-texel read,
    // where the program interpolates: a little on average, and single pixels along sharp coasts.
    const double meanLimit = polar ? 3.0 : 1.0;
    const qint64 farLimit = difference.compared / (polar ? 200 : 1000);
    QVERIFY2(difference.mean < meanLimit && difference.far <= farLimit,
             qPrintable(QStringLiteral("mean difference %1, %2 of %3 pixels far off")
                            .arg(difference.mean)
                            .arg(difference.far)
                            .arg(difference.compared)));
}

QTEST_MAIN(TestCentreDragImagery)
#include "tst_CentreDragImagery.moc"
