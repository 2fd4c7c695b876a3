#include "Layers/GraphicTextureLayer.h"
#include "Layers/TextureStrategy.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace Orbiscan;
using namespace Orbiscan::Layers;

Q_DECLARE_METATYPE(QPixmap)

namespace {

// A strategy that delivers what the test hands it and records the times it is asked for.
class HandStrategy : public Carto::TextureStrategy
{
public:
    QString getTexturePath(uint) const override { return path; }
    void setLoadedTexture(uint, const QPixmap& texture) override { emit sigTextureLoaded(texture); }
    void deliver(const QPixmap& texture) { setLoadedTexture(0, texture); }
    void startLoad() { loadTextureAsync(0); }
    QString path;
    QList<MyTime> times;

protected:
    void slotUpdateTexture(MyTime updateTime) override { times << updateTime; }
};

// 40 x 20 texture whose red channel is 6 x its column.
QPixmap columnRamp(int width = 40, int height = 20)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(6 * x, 0, 255));
    return QPixmap::fromImage(image);
}

// The 2 x 1 scene painted into a 200 x 100 image.
QImage paint(GraphicTextureLayer& layer, const QPointF& offset)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(100, 100);
    layer.paintBackground(&painter, QRectF(0, 0, 2, 1), offset);
    return image;
}

} // namespace

class tst_GraphicTextureLayer : public QObject
{
    Q_OBJECT

private slots:
    void backgroundPainting_data();
    void backgroundPainting();
    void backgroundLayerReportsChanges();
    void itemLayer_data();
    void itemLayer();
    void itemLayerTextureScale();
    void deletionWaitsForARunningLoad();
};

void tst_GraphicTextureLayer::backgroundPainting_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QList<int>>("imageColumns");   // where to look
    QTest::addColumn<QList<int>>("textureColumns"); // which texture column shows there; -1: nothing
    QTest::newRow("offset 0: whole texture once")
        << "shown" << QPointF(0, 0) << QList<int>{2, 102, 197} << QList<int>{0, 20, 39};
    QTest::newRow("offset W/4: right quarter at the left edge, the rest from there")
        << "shown" << QPointF(0.5, 0) << QList<int>{2, 47, 52, 197} << QList<int>{30, 39, 0, 29};
    QTest::newRow("hidden: nothing") << "hidden" << QPointF(0, 0) << QList<int>{2, 102} << QList<int>{-1, -1};
    QTest::newRow("disabled: nothing") << "disabled" << QPointF(0, 0) << QList<int>{2, 102} << QList<int>{-1, -1};
    QTest::newRow("no texture: nothing") << "empty" << QPointF(0, 0) << QList<int>{2, 102} << QList<int>{-1, -1};
}

void tst_GraphicTextureLayer::backgroundPainting()
{
    QFETCH(QString, state);
    QFETCH(QPointF, offset);
    QFETCH(QList<int>, imageColumns);
    QFETCH(QList<int>, textureColumns);
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    if (state != "empty")
        strategy->deliver(columnRamp());
    if (state == "hidden")
        layer.setVisible(false);
    if (state == "disabled")
        layer.setEnabled(false);
    const QImage image = paint(layer, offset);
    for (int i = 0; i < imageColumns.size(); ++i) {
        const QColor pixel = image.pixelColor(imageColumns[i], 50);
        if (textureColumns[i] < 0) {
            QCOMPARE(pixel, QColor(Qt::black));
        } else {
            QVERIFY2(pixel.blue() == 255 && qAbs(pixel.red() - 6 * textureColumns[i]) <= 6,
                     qPrintable(QStringLiteral("image column %1: red %2, texture column %3 expected")
                                    .arg(imageColumns[i])
                                    .arg(pixel.red())
                                    .arg(textureColumns[i])));
        }
    }
}

void tst_GraphicTextureLayer::backgroundLayerReportsChanges()
{
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    QSignalSpy changed(&layer, SIGNAL(sigLayerChanged(QString)));
    strategy->deliver(QPixmap()); // a null texture is ignored
    QCOMPARE(changed.count(), 0);
    strategy->deliver(columnRamp());
    layer.setVisible(false);
    layer.setOpacity(0.5);
    layer.setEnabled(true);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Earth"));
    layer.setVisible(true);
    QImage image = paint(layer, QPointF());
    // Half opacity over black.
    QVERIFY(qAbs(image.pixelColor(102, 50).blue() - 128) <= 2);
    QCOMPARE(layer.getRenderModes(), 3);
}

void tst_GraphicTextureLayer::itemLayer_data()
{
    QTest::addColumn<bool>("visibleBefore");
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<bool>("shown");
    QTest::newRow("visible and enabled: shown") << true << true << true;
    QTest::newRow("hidden by the body before adding: shown all the same") << false << true << true;
    QTest::newRow("disabled for another projection: not shown") << true << false << false;
}

void tst_GraphicTextureLayer::itemLayer()
{
    QFETCH(bool, visibleBefore);
    QFETCH(bool, enabledBefore);
    QGraphicsScene scene(0, 0, 2, 1);
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    strategy->deliver(columnRamp()); // before the item exists: not given to it
    layer.setVisible(visibleBefore);
    layer.setEnabled(enabledBefore);
    QSignalSpy changed(&layer, SIGNAL(sigLayerChanged(QString)));
    layer.addToScene(&scene);
    QGraphicsPixmapItem* item = layer.getPixmapItem();
    QVERIFY(item);
    QCOMPARE(item->scene(), &scene);
    QCOMPARE(item->zValue(), 100.0);
    QVERIFY(item->pixmap().isNull());
    QTEST(item->isVisible(), "shown");
    // From now on the flags act on the item, and nothing is reported for the background.
    layer.setVisible(false);
    QVERIFY(!item->isVisible());
    layer.setVisible(true);
    QCOMPARE(item->isVisible(), enabledBefore);
    layer.setOpacity(0.25);
    QCOMPARE(item->opacity(), 0.25);
    strategy->deliver(columnRamp());
    QCOMPARE(changed.count(), 0);
}

void tst_GraphicTextureLayer::itemLayerTextureScale()
{
    QGraphicsScene scene(0, 0, 2, 1);
    auto* strategy = new HandStrategy;
    GraphicTextureLayer layer("Earth", strategy);
    layer.addToScene(&scene);
    QGraphicsPixmapItem* item = layer.getPixmapItem();
    strategy->deliver(columnRamp(40, 20));
    QCOMPARE(item->sceneBoundingRect(), QRectF(0, 0, 2, 1));
    // A second texture of another size still covers the scene exactly: the scale is replaced.
    strategy->deliver(columnRamp(400, 100));
    QCOMPARE(item->sceneBoundingRect(), QRectF(0, 0, 2, 1));
    strategy->deliver(QPixmap());
    QCOMPARE(item->pixmap().width(), 400);
}

// A decode left running past its layer would outlive the application at exit; the layer's end
// waits for it instead, so the load's warning about the missing file is out when delete returns.
namespace {
QAtomicInt unreadableWarnings;
void countUnreadable(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("Could not load the following texture")))
        unreadableWarnings.fetchAndAddOrdered(1);
}
} // namespace

void tst_GraphicTextureLayer::deletionWaitsForARunningLoad()
{
    const QtMessageHandler previous = qInstallMessageHandler(countUnreadable);
    int late = 0;
    for (int round = 0; round < 20; ++round) {
        unreadableWarnings = 0;
        auto* strategy = new HandStrategy;
        strategy->path = QStringLiteral("/nonexistent/day.png");
        auto* layer = new GraphicTextureLayer(QStringLiteral("Day"), strategy);
        strategy->startLoad();
        delete layer;
        if (unreadableWarnings.loadAcquire() != 1)
            ++late;
    }
    QThreadPool::globalInstance()->waitForDone();
    qInstallMessageHandler(previous);
    QCOMPARE(late, 0);
}

QTEST_MAIN(tst_GraphicTextureLayer)
#include "tst_GraphicTextureLayer.moc"
