#include "Graphics/SensorTrace/OffscreenItem.h"

#include "Graphics/SensorTrace/PolygonItem.h"
#include "Graphics/SensorTrace/SensorTrace.h"
#include "Graphics/SensorTrace/SensorTraceItemOffscreenDelegate.h"

#include "RenderCheck.h"
#include "TraceView.h"

#include <QStyleOptionGraphicsItem>
#include <QtTest>

using Orbiscan::Graphics::OffscreenItem;
using Orbiscan::Graphics::PolygonItem;
using Orbiscan::Graphics::SensorTrace;

namespace {

int alphaAt(const QPixmap& buffer, int x, int y)
{
    return qAlpha(buffer.toImage().pixel(x, y));
}

bool isWhite(const QColor& c)
{
    return c.red() > 250 && c.green() > 250 && c.blue() > 250;
}

} // namespace

// The wrap flag is set once for the process and never reset, so these steps run in order in a
// program of their own.
class tst_OffscreenItem : public QObject
{
    Q_OBJECT

private slots:
    void insideTheSceneNoWrap();
    void pastTheRightEdgeAlsoShowsAtTheLeft();
    void laterFootprintsAreCopiedOneSceneWidthEachWay();
    void pastTheLeftEdgeAlsoShowsAtTheRight();
};

void tst_OffscreenItem::insideTheSceneNoWrap()
{
    TraceView v;
    SensorTrace* trace = v.addTrace(0, 100);
    v.add(trace, QRectF(0.5, 0.4, 1.0, 0.2), 0);
    const QImage image = v.grab();
    QVERIFY(!OffscreenItem::isWrapping());
    QVERIFY(isWhite(image.pixelColor(5, 50)));
    QVERIFY(!isWhite(image.pixelColor(100, 50)));
}

void tst_OffscreenItem::pastTheRightEdgeAlsoShowsAtTheLeft()
{
    TraceView v;
    SensorTrace* trace = v.addTrace(0, 100);
    v.add(trace, QRectF(1.6, 0.4, 0.5, 0.2), 0);
    auto* item = static_cast<PolygonItem*>(trace->getOffscreenDelegate()->childItems().first());
    QCOMPARE(item->boundingRect(), QRectF(-0.1, 0.4, 2.2, 0.2));
    QVERIFY(OffscreenItem::isWrapping());
    const QImage image = v.grab();
    RENDER_CHECK(image, QStringLiteral("sensor-trace-wrap-right"), RenderCheck::Tolerance());
    QVERIFY(!isWhite(image.pixelColor(180, 50)));
    QVERIFY(!isWhite(image.pixelColor(5, 50))); // the 0.1 past the edge, at the left
    QVERIFY(isWhite(image.pixelColor(15, 50)));
    QVERIFY(isWhite(image.pixelColor(100, 50)));
}

void tst_OffscreenItem::laterFootprintsAreCopiedOneSceneWidthEachWay()
{
    // The view shows scene x from -2 to 2 at 100 pixels per unit: the scene starts at pixel 200
    // and one scene width is 200 pixels.
    TraceView v(QSize(400, 100));
    v.view.setTransform(QTransform::fromScale(100, 100));
    v.view.setSceneRect(-2, 0, 4, 1);
    SensorTrace* trace = v.addTrace(0, 100);
    v.add(trace, QRectF(0.5, 0.4, 0.2, 0.2), 0);
    auto* item = static_cast<PolygonItem*>(trace->getOffscreenDelegate()->childItems().first());
    // The footprint alone into the buffers, as the view has it draw before its delegate.
    QStyleOptionGraphicsItem option;
    item->paint(nullptr, &option, v.view.viewport());
    QVERIFY(alphaAt(OffscreenItem::buffer(OffscreenItem::MainBuffer), 260, 50) > 0);
    QVERIFY(alphaAt(OffscreenItem::buffer(OffscreenItem::RightCopyBuffer), 460, 50) > 0);
    QVERIFY(alphaAt(OffscreenItem::buffer(OffscreenItem::LeftCopyBuffer), 60, 50) > 0);
    QCOMPARE(alphaAt(OffscreenItem::buffer(OffscreenItem::RightCopyBuffer), 260, 50), 0);
    QCOMPARE(alphaAt(OffscreenItem::buffer(OffscreenItem::LeftCopyBuffer), 260, 50), 0);

    // The delegate's paint lays them down and leaves the buffers clean.
    v.grab();
    for (auto which : {OffscreenItem::MainBuffer, OffscreenItem::RightCopyBuffer, OffscreenItem::LeftCopyBuffer}) {
        QCOMPARE(alphaAt(OffscreenItem::buffer(which), 60, 50), 0);
        QCOMPARE(alphaAt(OffscreenItem::buffer(which), 260, 50), 0);
        QCOMPARE(alphaAt(OffscreenItem::buffer(which), 460, 50), 0);
    }
}

void tst_OffscreenItem::pastTheLeftEdgeAlsoShowsAtTheRight()
{
    TraceView v;
    SensorTrace* trace = v.addTrace(0, 100);
    v.add(trace, QRectF(-0.1, 0.4, 0.5, 0.2), 0);
    const QImage image = v.grab();
    QVERIFY(!isWhite(image.pixelColor(20, 50)));
    QVERIFY(!isWhite(image.pixelColor(195, 50))); // the 0.1 past the left edge, at the right
    QVERIFY(isWhite(image.pixelColor(185, 50)));
}

QTEST_MAIN(tst_OffscreenItem)
#include "tst_OffscreenItem.moc"
