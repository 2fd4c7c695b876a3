#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/PolarProjection.h"
#include "Graphics/TexturePainter.h"
#include "Layers/GraphicTextureLayer.h"
#include "Layers/TextureStrategy.h"

#include <QPainter>
#include <QQuaternion>
#include <QtTest>

#include <cmath>

using namespace Orbiscan;
using namespace Orbiscan::Layers;

namespace {

class HandStrategy : public Carto::TextureStrategy
{
public:
    QString getTexturePath(uint) const override { return QString(); }
    void setLoadedTexture(uint, const QPixmap& texture) override { emit sigTextureLoaded(texture); }
    void deliver(const QPixmap& texture) { setLoadedTexture(0, texture); }

protected:
    void slotUpdateTexture(MyTime) override {}
};

const Geometry::GeoCoord marked(30.0, 60.0);

// A polar texture at the starting orientation: green discs, a red spot around one place.
QPixmap markedTexture()
{
    Geometry::PolarProjection start;
    QImage image(800, 400, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::green);
    painter.drawEllipse(QRectF(0, 0, 400, 400));
    painter.drawEllipse(QRectF(400, 0, 400, 400));
    painter.setBrush(Qt::red);
    painter.drawEllipse(start.project(marked) * 400, 12, 12);
    painter.end();
    return QPixmap::fromImage(image);
}

// The layer painted as the world scene does, into an image of size, the 2 x 1 scene fitted.
QImage paint(GraphicTextureLayer& layer, const QSize& size, double zoom = 1.0)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(size.width() / 2.0 * zoom, size.height() * zoom);
    layer.paintBackground(&painter, QRectF(0, 0, 2, 1), QPointF());
    return image;
}

// A texture layer that has received its picture.
struct ShownLayer
{
    explicit ShownLayer(const QPixmap& picture)
        : strategy(new HandStrategy)
        , layer("Earth", strategy)
    {
        strategy->deliver(picture);
    }
    HandStrategy* strategy;
    GraphicTextureLayer layer;
};

// The built-in polar picture; null when the build went without Natural Earth II.
QPixmap builtinPolarTexture()
{
    const QString path = QStringLiteral(":/textures/earthPolar.png");
    return QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
}

/*
 * A polar picture of 800 x 400 texels whose discs end in a ring of translucent red texels, 3
 * texels wide, as a scaled or antialiased picture fades out, made plain to see; inside it the
 * north disc is opaque green, the south one opaque blue. Around them the corners are
 * transparent, or opaque magenta, as in a picture without transparency (a JPEG file).
 */
QImage rimmedPolarPicture(bool opaqueCorners)
{
    const double radius = 200.0;
    const int ring = 3;
    QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(opaqueCorners ? QColor(Qt::magenta) : QColor(Qt::transparent));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double d = std::hypot(x + 0.5 - (x < 400 ? 200.0 : 600.0), y + 0.5 - 200.0);
            if (d > radius)
                continue;
            if (d > radius - ring)
                line[x] = qPremultiply(qRgba(255, 0, 0, 100));
            else
                line[x] = x < 400 ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
        }
    }
    return image;
}

QPoint pixelOf(const Geometry::Projection& projection, const Geometry::GeoCoord& geo, const QSize& size)
{
    const QPointF p = projection.project(geo);
    return QPoint(int(p.x() * size.width() / 2.0), int(p.y() * size.height()));
}

} // namespace

class tst_TextureReprojection : public QObject
{
    Q_OBJECT

private slots:
    void init() { Geometry::setCurrentProjection(&projection_); }
    void cleanup()
    {
        Geometry::setCurrentProjection(nullptr);
        projection_.setOrientation(QQuaternion());
    }
    void turnedSphereShowsPlacesAtTheirPoints_data();
    void turnedSphereShowsPlacesAtTheirPoints();
    void reprojectedOnlyWhenTheViewChanges();
    void builtinTextureTurned();
    void noHoleAtAnyTilt_data();
    void noHoleAtAnyTilt();
    void smoothedRimLeavesNoDarkArc_data();
    void smoothedRimLeavesNoDarkArc();
    void eachPlaceShowsItsOwnDisc_data();
    void eachPlaceShowsItsOwnDisc();
    void startAreaHoldsEveryPlaceShown_data();
    void startAreaHoldsEveryPlaceShown();

private:
    Geometry::PolarProjection projection_;
};

void tst_TextureReprojection::turnedSphereShowsPlacesAtTheirPoints_data()
{
    QTest::addColumn<QQuaternion>("turn");
    QTest::newRow("not turned: the texture as it is") << QQuaternion();
    QTest::newRow("40 degrees about x") << QQuaternion::fromAxisAndAngle(1, 0, 0, 40);
    QTest::newRow("70 about z then 25 about y")
        << QQuaternion::fromAxisAndAngle(0, 1, 0, 25) * QQuaternion::fromAxisAndAngle(0, 0, 1, 70);
}

void tst_TextureReprojection::turnedSphereShowsPlacesAtTheirPoints()
{
    QFETCH(QQuaternion, turn);
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    strategy->deliver(markedTexture());
    projection_.setOrientation(turn);
    const QSize size(400, 200);
    const QImage image = paint(layer, size);
    // The marked place shows where the map now projects it; its antipode does not show it.
    QCOMPARE(image.pixelColor(pixelOf(projection_, marked, size)), QColor(Qt::red));
    const QColor far = image.pixelColor(pixelOf(projection_, Geometry::GeoCoord(-30.0, -120.0), size));
    QCOMPARE(far, QColor(Qt::green));
    // Outside both discs nothing is drawn.
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::black));
}

void tst_TextureReprojection::reprojectedOnlyWhenTheViewChanges()
{
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    strategy->deliver(markedTexture());
    paint(layer, QSize(400, 200));
    QCOMPARE(layer.getReprojectionCount(), 0); // not turned: drawn as it is
    projection_.setOrientation(QQuaternion::fromAxisAndAngle(1, 0, 0, 40));
    for (int i = 0; i < 10; ++i)
        paint(layer, QSize(400, 200));
    QCOMPARE(layer.getReprojectionCount(), 1);
    projection_.setOrientation(QQuaternion::fromAxisAndAngle(1, 0, 0, 45));
    paint(layer, QSize(400, 200));
    paint(layer, QSize(400, 200));
    QCOMPARE(layer.getReprojectionCount(), 2); // a turn
    paint(layer, QSize(400, 200), 2.0);
    paint(layer, QSize(400, 200), 2.0);
    QCOMPARE(layer.getReprojectionCount(), 3); // a zoom
    paint(layer, QSize(300, 150), 2.0);
    QCOMPARE(layer.getReprojectionCount(), 4); // a resize
}

void tst_TextureReprojection::builtinTextureTurned()
{
    const QPixmap builtin = builtinPolarTexture();
    if (builtin.isNull())
        QSKIP("built without Natural Earth II: no built-in textures");
    ShownLayer shown(builtin);
    GraphicTextureLayer& layer = shown.layer;
    projection_.setOrientation(QQuaternion::fromAxisAndAngle(1, 0, 0, 50));
    const QSize size(1024, 512);
    const QImage image = paint(layer, size);
    // Greenland's ice, the Sahara and the Indian Ocean at the points the turned map gives them.
    const QColor ice = image.pixelColor(pixelOf(projection_, Geometry::GeoCoord(75.0, -40.0), size));
    QVERIFY2(ice.red() > 190 && ice.green() > 190 && ice.blue() > 190, qPrintable(ice.name()));
    const QColor desert = image.pixelColor(pixelOf(projection_, Geometry::GeoCoord(23.0, 12.0), size));
    QVERIFY2(desert.red() > desert.blue() + 30 && desert.red() > 150, qPrintable(desert.name()));
    const QColor ocean = image.pixelColor(pixelOf(projection_, Geometry::GeoCoord(-20.0, 75.0), size));
    QVERIFY2(ocean.blue() > ocean.red() + 20, qPrintable(ocean.name()));
}

void tst_TextureReprojection::noHoleAtAnyTilt_data()
{
    QTest::addColumn<QQuaternion>("turn");
    QTest::addColumn<double>("zoom");
    QTest::newRow("30 degrees about x") << QQuaternion::fromAxisAndAngle(1, 0, 0, 30) << 1.0;
    QTest::newRow("5 degrees about x") << QQuaternion::fromAxisAndAngle(1, 0, 0, 5) << 1.0;
    QTest::newRow("60 degrees about x") << QQuaternion::fromAxisAndAngle(1, 0, 0, 60) << 1.0;
    QTest::newRow("90 degrees about x: the poles on the rims") << QQuaternion::fromAxisAndAngle(1, 0, 0, 90) << 1.0;
    QTest::newRow("145 degrees about x") << QQuaternion::fromAxisAndAngle(1, 0, 0, 145) << 1.0;
    QTest::newRow("30 about y then 50 about z")
        << QQuaternion::fromAxisAndAngle(0, 0, 1, 50) * QQuaternion::fromAxisAndAngle(0, 1, 0, 30) << 1.0;
    QTest::newRow("30 degrees about x, zoomed 3 times") << QQuaternion::fromAxisAndAngle(1, 0, 0, 30) << 3.0;
}

void tst_TextureReprojection::noHoleAtAnyTilt()
{
    QFETCH(QQuaternion, turn);
    QFETCH(double, zoom);
    const QPixmap builtin = builtinPolarTexture();
    if (builtin.isNull())
        QSKIP("built without Natural Earth II: no built-in textures");
    ShownLayer shown(builtin);
    GraphicTextureLayer& layer = shown.layer;
    projection_.setOrientation(turn);
    // Painted over a colour the texture does not have, so that a pixel left out shows.
    const QSize size(1000, 500);
    const QColor hole(255, 0, 255);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(hole);
    QPainter painter(&image);
    const double unit = size.height() * zoom;
    // Zoomed on a point of the north disc's rim, where the start's equator crosses it.
    const QPointF focus = zoom > 1.0 ? QPointF(0.5, 0.5 - 0.5 * std::cos(qDegreesToRadians(30.0))) : QPointF(1, 0.5);
    painter.translate(size.width() / 2.0 - focus.x() * unit, size.height() / 2.0 - focus.y() * unit);
    painter.scale(unit, unit);
    const QTransform toDevice = painter.transform();
    layer.paintBackground(&painter, QRectF(0, 0, 2, 1), QPointF());
    painter.end();
    // Every pixel well inside a disc (its centre 1.5 pixels or more within the rim) shows the
    // texture.
    int holes = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QPointF scene = toDevice.inverted().map(QPointF(x + 0.5, y + 0.5));
            const double cx = scene.x() < 1.0 ? 0.5 : 1.5;
            if (std::hypot(scene.x() - cx, scene.y() - 0.5) * unit > 0.5 * unit - 1.5)
                continue;
            if (image.pixelColor(x, y) == hole) {
                if (holes++ == 0)
                    first = QPoint(x, y);
            }
        }
    QVERIFY2(holes == 0, qPrintable(QStringLiteral("%1 pixels inside the discs not drawn, the first at (%2, %3)")
                                        .arg(holes)
                                        .arg(first.x())
                                        .arg(first.y())));
}

void tst_TextureReprojection::smoothedRimLeavesNoDarkArc_data()
{
    QTest::addColumn<QQuaternion>("turn");
    QTest::newRow("30 degrees about x") << QQuaternion::fromAxisAndAngle(1, 0, 0, 30);
    QTest::newRow("110 about y then 20 about z")
        << QQuaternion::fromAxisAndAngle(0, 0, 1, 20) * QQuaternion::fromAxisAndAngle(0, 1, 0, 110);
}

void tst_TextureReprojection::smoothedRimLeavesNoDarkArc()
{
    // A picture whose discs blend with the transparent corners over their last texels, as the
    // scaled levels of a tile pyramid or an antialiased drawing have them: turned, the places
    // of the start's rim show the disc's colour, not its blend with nothing.
    QFETCH(QQuaternion, turn);
    QImage picture(800, 400, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter drawing(&picture);
    drawing.setRenderHint(QPainter::Antialiasing);
    drawing.setPen(Qt::NoPen);
    drawing.setBrush(Qt::green);
    drawing.drawEllipse(QRectF(0, 0, 400, 400));
    drawing.drawEllipse(QRectF(400, 0, 400, 400));
    drawing.end();
    picture = picture.scaled(400, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .scaled(800, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ShownLayer shown(QPixmap::fromImage(picture));
    GraphicTextureLayer& layer = shown.layer;
    projection_.setOrientation(turn);
    const QSize size(800, 400);
    const QImage image = paint(layer, size);
    // paint() lays the picture over black: a blend shows as a darker green.
    int dark = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QPointF scene((x + 0.5) / 400.0, (y + 0.5) / 400.0);
            const double cx = scene.x() < 1.0 ? 0.5 : 1.5;
            if (std::hypot(scene.x() - cx, scene.y() - 0.5) * 400.0 > 200.0 - 1.5)
                continue;
            dark += image.pixelColor(x, y).green() < 250 ? 1 : 0;
        }
    QCOMPARE(dark, 0);
}

void tst_TextureReprojection::eachPlaceShowsItsOwnDisc_data()
{
    QTest::addColumn<QQuaternion>("turn");
    QTest::addColumn<double>("zoom"); // device pixels a scene unit; 400 shows the whole map
    // Zoomed in: the place of the start's rim, at this longitude, in the middle of the picture.
    QTest::addColumn<double>("focusLongitude");
    QTest::addColumn<bool>("opaqueCorners");
    const QQuaternion tilt = QQuaternion::fromAxisAndAngle(1, 0, 0, 30);
    const QQuaternion upright = QQuaternion::fromAxisAndAngle(1, 0, 0, 90);
    const QQuaternion twist = QQuaternion::fromAxisAndAngle(0, 0, 1, 20) * QQuaternion::fromAxisAndAngle(0, 1, 0, 110);
    const QQuaternion steep = QQuaternion::fromAxisAndAngle(1, 0, 0, 60);
    QTest::newRow("30 degrees about x") << tilt << 400.0 << 0.0 << false;
    QTest::newRow("90 about x: the start's rim across both discs") << upright << 400.0 << 0.0 << false;
    QTest::newRow("110 about y then 20 about z") << twist << 400.0 << 0.0 << false;
    QTest::newRow("60 about x, zoomed 6 times on the start's rim") << steep << 2400.0 << 30.0 << false;
    QTest::newRow("30 degrees about x, opaque corners") << tilt << 400.0 << 0.0 << true;
    QTest::newRow("110 about y then 20 about z, opaque corners") << twist << 400.0 << 0.0 << true;
    QTest::newRow("60 about x, zoomed 6 times, opaque corners") << steep << 2400.0 << 30.0 << true;
    QTest::newRow("90 about x, zoomed 6 times at longitude 100, opaque corners") << upright << 2400.0 << 100.0 << true;
}

void tst_TextureReprojection::eachPlaceShowsItsOwnDisc()
{
    // Turned, the start's rim (its equator) crosses the discs: on its north side the places read
    // the north disc's last texels, on its south side the south disc's. Each shows its own
    // disc's opaque colour, taken from the first opaque texel inside when the texel at the place
    // is translucent or transparent; a cell of the grid with corners on both sides is not
    // interpolated from one disc of the picture to the other.
    QFETCH(QQuaternion, turn);
    QFETCH(double, zoom);
    QFETCH(double, focusLongitude);
    QFETCH(bool, opaqueCorners);
    Geometry::PolarProjection turned;
    turned.setOrientation(turn);
    const QPointF focus = zoom > 400.0 ? turned.project(Geometry::GeoCoord(0.0, focusLongitude)) : QPointF(1.0, 0.5);
    const QSize size(800, 400);
    QTransform sceneToDevice;
    sceneToDevice.translate(size.width() / 2.0 - focus.x() * zoom, size.height() / 2.0 - focus.y() * zoom);
    sceneToDevice.scale(zoom, zoom);
    const QRectF sceneRect(0, 0, 2, 1);
    const QImage image =
        Graphics::TexturePainter::reproject(rimmedPolarPicture(opaqueCorners), sceneRect,
                                            Geometry::PolarProjection::NAME, turn, sceneRect, sceneToDevice, size);
    const QTransform toScene = sceneToDevice.inverted();
    // The latitude at a device point; false off the map or within 1.5 pixels of its rims.
    auto latitude = [&](double x, double y, double* lat) {
        const QPointF scene = toScene.map(QPointF(x, y));
        const double cx = scene.x() < 1.0 ? 0.5 : 1.5;
        if (!sceneRect.contains(scene) || std::hypot(scene.x() - cx, scene.y() - 0.5) * zoom > 0.5 * zoom - 1.5)
            return false;
        *lat = turned.unproject(scene).x();
        return true;
    };
    int checked = 0;
    int nearTheStartsRim = 0;
    QStringList wrong;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            double lat = 0.0;
            if (!latitude(x + 0.5, y + 0.5, &lat))
                continue;
            ++checked;
            // The texels of the ring lie within about 1.5 degrees of the start's rim.
            nearTheStartsRim += std::abs(lat) < 1.5 ? 1 : 0;
            const QRgb got = image.pixel(x, y);
            // Neither the ring nor the corners.
            const bool opaque = qAlpha(got) == 255 && qRed(got) == 0;
            // Beside the rim, within a pixel, the place may stand on either side of it.
            bool besideTheRim = false;
            for (const QPointF& d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
                double next = 0.0;
                if (latitude(x + 0.5 + d.x(), y + 0.5 + d.y(), &next) && (next > 0.0) != (lat > 0.0))
                    besideTheRim = true;
            }
            const QRgb expected = lat > 0.0 ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
            if (!opaque || (!besideTheRim && got != expected)) {
                if (wrong.size() < 5)
                    wrong << QStringLiteral("(%1, %2) at latitude %3: #%4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(lat)
                                 .arg(got, 8, 16, QLatin1Char('0'));
                else if (wrong.size() == 5)
                    wrong << QStringLiteral("...");
            }
        }
    QVERIFY(checked > 10000);
    QVERIFY2(nearTheStartsRim > 500, qPrintable(QString::number(nearTheStartsRim)));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void tst_TextureReprojection::startAreaHoldsEveryPlaceShown_data()
{
    QTest::addColumn<QString>("projection");
    QTest::addColumn<QQuaternion>("turn");
    QTest::addColumn<QRectF>("visible");
    const QString polar = Geometry::PolarProjection::NAME;
    const QQuaternion tilt = QQuaternion::fromAxisAndAngle(1, 0, 0, 50);
    const QQuaternion twist = QQuaternion::fromAxisAndAngle(0, 0, 1, 35) * QQuaternion::fromAxisAndAngle(0, 1, 0, 70);
    QTest::newRow("polar, tilted, the whole map") << polar << tilt << QRectF(0, 0, 2, 1);
    QTest::newRow("polar, tilted, the discs' upper halves") << polar << tilt << QRectF(0, 0, 2, 0.5);
    QTest::newRow("polar, tilted, the discs' lower halves") << polar << tilt << QRectF(0, 0.5, 2, 0.5);
    QTest::newRow("polar, twisted, the north disc's lower rim") << polar << twist << QRectF(0.1, 0.75, 0.8, 0.25);
    QTest::newRow("polar, twisted, the south disc's left rim") << polar << twist << QRectF(1.0, 0.1, 0.2, 0.8);
    QTest::newRow("polar, twisted, the south disc's lower right") << polar << twist << QRectF(1.5, 0.5, 0.5, 0.5);
    // Zoomed on the rims: the view's few samples there reach far less than the rim does.
    const double r = 0.5 * std::sqrt(0.5);
    QTest::newRow("polar, twisted, zoomed on the north disc's rim above")
        << polar << twist << QRectF(0.47, -0.02, 0.06, 0.06);
    QTest::newRow("polar, twisted, zoomed on the north disc's rim below")
        << polar << twist << QRectF(0.47, 0.96, 0.06, 0.06);
    QTest::newRow("polar, tilted, zoomed on the north disc's rim lower left")
        << polar << tilt << QRectF(0.5 - r - 0.03, 0.5 + r - 0.03, 0.06, 0.06);
    QTest::newRow("polar, twisted, zoomed on the south disc's rim lower right")
        << polar << twist << QRectF(1.5 + r - 0.03, 0.5 + r - 0.03, 0.06, 0.06);
    QTest::newRow("polar, tilted, zoomed on the south disc's rim below")
        << polar << tilt << QRectF(1.47, 0.96, 0.06, 0.06);
    QTest::newRow("azimuthal, turned, zoomed on its rim below")
        << QString(Geometry::AzimuthalProjection::NAME) << twist << QRectF(0.47, 0.96, 0.06, 0.06);
    QTest::newRow("azimuthal, turned, its lower half")
        << QString(Geometry::AzimuthalProjection::NAME) << twist << QRectF(0, 0.5, 1, 0.5);
}

void tst_TextureReprojection::startAreaHoldsEveryPlaceShown()
{
    // The tiles a turned map shows are those under the part of the start's picture where the
    // places shown in the view lie. Near the rims a step on the screen is a long way on the
    // sphere, all round them: every place shown must fall inside the area.
    QFETCH(QString, projection);
    QFETCH(QQuaternion, turn);
    QFETCH(QRectF, visible);
    const bool polar = projection == Geometry::PolarProjection::NAME;
    std::unique_ptr<Geometry::Projection> turned;
    std::unique_ptr<Geometry::Projection> start;
    if (polar) {
        turned.reset(new Geometry::PolarProjection());
        start.reset(new Geometry::PolarProjection());
    } else {
        auto* azimuthal = new Geometry::AzimuthalProjection();
        azimuthal->setCanMoveCentre(true);
        turned.reset(azimuthal);
        start.reset(new Geometry::AzimuthalProjection());
    }
    turned->setOrientation(turn * start->orientation());
    const QRectF sceneRect(0, 0, turned->getWidth(), turned->getHeight());
    const QRectF area = Graphics::TexturePainter::startArea(*turned, visible, sceneRect);
    QVERIFY(!area.isEmpty());
    qDebug() << "AREA" << area;
    QStringList outside;
    int shown = 0;
    auto check = [&](const QPointF& p) {
        if (!visible.contains(p) || !sceneRect.contains(p))
            return;
        const Geometry::GeoCoord geo = turned->unproject(p);
        const QPointF back = turned->project(geo);
        if (std::abs(back.x() - p.x()) > 1e-6 || std::abs(back.y() - p.y()) > 1e-6)
            return; // off the map
        ++shown;
        const QPointF s = start->project(geo);
        if (!area.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(s) && outside.size() < 5)
            outside << QStringLiteral("(%1, %2) at (%3, %4)").arg(p.x()).arg(p.y()).arg(s.x()).arg(s.y());
    };
    const int steps = 300;
    for (int j = 0; j <= steps; ++j)
        for (int i = 0; i <= steps; ++i)
            check(QPointF(visible.left() + visible.width() * i / steps, visible.top() + visible.height() * j / steps));
    // The rims themselves, all round.
    const double radius = 0.5 * (1.0 - 1e-6);
    for (double cx : {0.5, 1.5}) {
        if (cx > 1.0 && !polar)
            break;
        for (int k = 0; k < 20000; ++k) {
            const double angle = 2.0 * M_PI * k / 20000.0;
            check(QPointF(cx + radius * std::cos(angle), 0.5 + radius * std::sin(angle)));
        }
    }
    QVERIFY(shown > 1000);
    QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("area (%1, %2, %3, %4) leaves out %5")
                                               .arg(area.x())
                                               .arg(area.y())
                                               .arg(area.width())
                                               .arg(area.height())
                                               .arg(outside.join(QStringLiteral("; ")))));
}

QTEST_MAIN(tst_TextureReprojection)
#include "tst_TextureReprojection.moc"
