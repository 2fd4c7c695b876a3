/*
 * Checks the pictures and colours an icon derives from its shape layers. Each test makes an icon
 * through the factory in a fresh project, adds layers and then reads single pixels, sizes or
 * colours back. The picture is cached inside the icon, so a later change to a layer shows only
 * after invalidate(), whereas the nice colour follows the layer at once.
 */
#include <CommonFactory.h>
#include <CommonIcon.h>
#include <CommonProject.h>
#include <ShapeIconLayer.h>

#include <QtTest>

#include <memory>

class TestCommonIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void naturalSize();
    void shapes_data();
    void shapes();
    void recolourNeedsInvalidate();
    void niceColour();

private:
    CommonFactory factory_;
    std::unique_ptr<CommonProject> project_;
};

void TestCommonIcon::init()
{
    project_.reset(factory_.newProject());
}

void TestCommonIcon::cleanup()
{
    project_.reset();
}

// A size of (-1, -1) asks for the natural size: 16 x 16 without layers, otherwise that of the
// largest layer, here 20 out of 6 and 20. An explicit size wins over both, and a zero width gives
// a null image.
void TestCommonIcon::naturalSize()
{
    std::unique_ptr<CommonIcon> icon(factory_.newIcon(project_.get()));
    QCOMPARE(icon->getImage(QSize(-1, -1)).size(), QSize(16, 16)); // no layer
    auto* small = new ShapeIconLayer(project_.get());
    small->setSymbolSize(6);
    auto* large = new ShapeIconLayer(project_.get());
    large->setSymbolSize(20);
    icon->addLayer(small);
    icon->addLayer(large);
    QCOMPARE(icon->getImage(QSize(-1, -1)).size(), QSize(20, 20));
    QCOMPARE(icon->getImage(QSize(40, 30)).size(), QSize(40, 30));
    QCOMPARE(icon->getLayers().size(), 2);
    QVERIFY(icon->getImage(QSize(0, 5)).isNull());
}

void TestCommonIcon::shapes_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");

    // 21 x 21 pixels, centre (10, 10).
    QTest::newRow("circle leaves the corners") << int(ShapeIconLayer::eCircle) << QPoint(10, 10) << QPoint(0, 0);
    // A filled square has no empty pixel to probe, so (-1, -1) lies outside the image and shapes()
    // skips its transparency check.
    QTest::newRow("square fills the corners") << int(ShapeIconLayer::eSquare) << QPoint(1, 1) << QPoint(-1, -1);
    // The bottom centre is filled while the top left corner stays empty, which tells it from a
    // triangle pointing down.
    QTest::newRow("triangle points up") << int(ShapeIconLayer::eTriangle) << QPoint(10, 18) << QPoint(1, 1);
    QTest::newRow("diamond leaves the corners") << int(ShapeIconLayer::eDiamond) << QPoint(10, 3) << QPoint(2, 2);
    QTest::newRow("cross leaves the corners") << int(ShapeIconLayer::eCross) << QPoint(10, 1) << QPoint(2, 2);
}

void TestCommonIcon::shapes()
{
    QFETCH(int, shape);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);

    std::unique_ptr<CommonIcon> icon(factory_.newIcon(project_.get()));
    auto* layer = new ShapeIconLayer(project_.get());
    layer->setShape(shape);
    layer->setSymbolSize(21);
    layer->setColor(Qt::red);
    icon->addLayer(layer);
    const QImage image = icon->getImage();
    QCOMPARE(image.pixelColor(inside), QColor(Qt::red));
    if (image.rect().contains(outside))
        QCOMPARE(image.pixelColor(outside).alpha(), 0);
}

void TestCommonIcon::recolourNeedsInvalidate()
{
    std::unique_ptr<CommonIcon> icon(factory_.newIcon(project_.get()));
    auto* layer = new ShapeIconLayer(project_.get());
    layer->setShape(ShapeIconLayer::eSquare);
    layer->setColor(Qt::red);
    icon->addLayer(layer);
    // This first call fills the cache; without it the blue colour would show straight away.
    QCOMPARE(icon->getImage().pixelColor(5, 5), QColor(Qt::red));
    layer->setColor(Qt::blue);
    QCOMPARE(icon->getImage().pixelColor(5, 5), QColor(Qt::red)); // cached picture
    icon->invalidate();
    QCOMPARE(icon->getImage().pixelColor(5, 5), QColor(Qt::blue));
}

// Goes through the sources from weakest to strongest: text colour, then the nice colour set
// explicitly, then the colour of a shape layer.
void TestCommonIcon::niceColour()
{
    std::unique_ptr<CommonIcon> icon(factory_.newIcon(project_.get()));
    icon->setTextColor(Qt::gray);
    QCOMPARE(icon->getNiceColor(), QColor(Qt::gray));
    icon->setNiceColor(Qt::cyan);
    QCOMPARE(icon->getNiceColor(), QColor(Qt::cyan));
    auto* layer = new ShapeIconLayer(project_.get());
    layer->setColor(Qt::green);
    icon->addLayer(layer);
    QCOMPARE(icon->getNiceColor(), QColor(Qt::green)); // follows a recoloured shape
    layer->setColor(Qt::magenta);
    QCOMPARE(icon->getNiceColor(), QColor(Qt::magenta));
}

QTEST_GUILESS_MAIN(TestCommonIcon)
#include "tst_CommonIcon.moc"
