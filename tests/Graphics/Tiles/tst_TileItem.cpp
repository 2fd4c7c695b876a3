#include "Graphics/Tiles/TileItem.h"

#include "RenderCheck.h"

#include <QGraphicsScene>
#include <QtTest>

using namespace Orbiscan::Graphics;

namespace {

// A 256-pixel tile whose red channel is its pixel column, so a grabbed pixel tells which
// column of the tile landed there.
QPixmap columnRamp()
{
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image.setPixel(x, y, qRgb(x, 0, 200));
    return QPixmap::fromImage(image);
}

} // namespace

class tst_TileItem : public QObject
{
    Q_OBJECT

private slots:
    void wrapOffset_data();
    void wrapOffset();
    void wrappedPaint_data();
    void wrappedPaint();
};

void tst_TileItem::wrapOffset_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("offset");
    // Level 2 of a 2 x 1 scene: a tile spans 0.25, 1024 tile pixels per scene unit.
    QTest::newRow("inside") << 1.0 << 0.0;
    QTest::newRow("flush with the right edge") << 1.75 << 0.0;
    QTest::newRow("past the right edge by 128 px") << 1.875 << 128.0;
    QTest::newRow("past the right edge by 1.5 px") << 2.0 - 254.5 / 1024 << 1.5;
    QTest::newRow("before the left edge by 64 px") << -0.0625 << -64.0;
}

void tst_TileItem::wrapOffset()
{
    QFETCH(double, x);
    QGraphicsScene scene(0, 0, 2, 1);
    auto* item = new TileItem();
    item->setPixmap(columnRamp());
    item->setScale(0.25 / 256);
    item->setPos(x, 0.25);
    scene.addItem(item);
    item->updateWrapOffset();
    QTEST(item->getWrapOffset(), "offset");
    if (item->getWrapOffset() != 0.0) {
        // The bounding rectangle covers the whole scene width at the item's own rows.
        const QRectF scene_rect = item->mapRectToScene(item->boundingRect());
        QVERIFY(qAbs(scene_rect.left()) < 1e-9 && qAbs(scene_rect.right() - 2.0) < 1e-9);
        QVERIFY(qAbs(scene_rect.top() - 0.25) < 1e-9 && qAbs(scene_rect.bottom() - 0.5) < 1e-9);
    }
}

void tst_TileItem::wrappedPaint_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("imageX");
    QTest::addColumn<int>("tileColumn");
    // Rendered at 1024 image pixels per scene unit: one tile pixel per image pixel.
    QTest::newRow("right overflow: inside piece at its place") << 1.875 << 1930 << 10;
    QTest::newRow("right overflow: outside piece at the left edge") << 1.875 << 20 << 148;
    QTest::newRow("right overflow: the first column past the edge at the left edge") << 1.875 << 0 << 128;
    QTest::newRow("right overflow: the last column just before the next tile") << 1.875 << 127 << 255;
    QTest::newRow("left overflow: outside piece ends at the right edge") << -0.0625 << 2040 << 56;
    QTest::newRow("left overflow: inside piece at its place") << -0.0625 << 10 << 74;
    QTest::newRow("inside: drawn as is") << 1.0 << 1124 << 100;
}

void tst_TileItem::wrappedPaint()
{
    QFETCH(double, x);
    QFETCH(int, imageX);
    QFETCH(int, tileColumn);
    QGraphicsScene scene(0, 0, 2, 1);
    auto* item = new TileItem();
    item->setPixmap(columnRamp());
    item->setScale(0.25 / 256);
    item->setPos(x, 0.25);
    scene.addItem(item);
    const QImage image = RenderCheck::renderScene(scene, scene.sceneRect(), QSize(2048, 1024), Qt::black);
    const QColor pixel = image.pixelColor(imageX, 384);
    QVERIFY2(qAbs(pixel.red() - tileColumn) <= 1 && pixel.blue() > 150,
             qPrintable(QStringLiteral("red %1 blue %2").arg(pixel.red()).arg(pixel.blue())));
    // Nothing is drawn outside the tile's rows.
    QCOMPARE(image.pixelColor(imageX, 100), QColor(Qt::black));
}

QTEST_MAIN(tst_TileItem)
#include "tst_TileItem.moc"
