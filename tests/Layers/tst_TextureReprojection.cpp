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
    const QString path = QStringLiteral(":/textures/earthPolar.png");
    if (!QFileInfo::exists(path))
        QSKIP("built without Natural Earth II: no built-in textures");
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    strategy->deliver(QPixmap(path));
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

QTEST_MAIN(tst_TextureReprojection)
#include "tst_TextureReprojection.moc"
