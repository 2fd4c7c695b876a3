#include "Geometry/CurrentProjection.h"
#include "Geometry/PolarProjection.h"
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

QTEST_MAIN(tst_TextureReprojection)
#include "tst_TextureReprojection.moc"
