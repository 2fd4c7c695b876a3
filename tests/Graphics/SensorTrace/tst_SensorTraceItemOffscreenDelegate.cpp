/*
 * Renders traces in a real view and checks the pixels, to verify that footprints drawn through the
 * shared offscreen buffer show one even translucency and leave the buffer transparent afterwards.
 * TraceView supplies the scene, adds traces and footprints and grabs an image, which is compared
 * with a stored reference and sampled at chosen points. The buffers belong to OffscreenItem and
 * are shared by the whole process, so their size carries over from one test to the next and the
 * order of the tests matters.
 */
#include "Graphics/SensorTrace/SensorTraceItemOffscreenDelegate.h"

#include "Graphics/SensorTrace/OffscreenItem.h"
#include "Graphics/SensorTrace/SensorTrace.h"

#include "RenderCheck.h"
#include "TraceView.h"

#include <MyException.h>

#include <QGuiApplication>
#include <QScreen>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

using Orbiscan::Graphics::OffscreenItem;
using Orbiscan::Graphics::SensorTrace;

namespace {

// The area is clipped to the image, so an area wholly outside it counts as transparent. The
// conversion gives each pixel a plain alpha channel to read.
bool transparentWithin(const QPixmap& buffer, const QRect& area)
{
    const QImage image = buffer.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Each channel may differ by the tolerance, which absorbs rounding in the blending. Alpha is not
// compared.
bool near(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QString text(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

// This program never lets a footprint reach past the scene's edges: the wrap flag, once set,
// stays set for the process (see tst_OffscreenItem).
class tst_SensorTraceItemOffscreenDelegate : public QObject
{
    Q_OBJECT

private slots:
    // Has to stay first: it expects buffers that do not exist yet, and Qt Test runs the slots in
    // the order of declaration. An earlier test that painted would already have allocated them.
    void buffersAreSizedFromTheScreensAndGrow();
    void overlapShowsOneTranslucency_data();
    void overlapShowsOneTranslucency();
    void withoutConstantOpacityTheBufferIsMultiplied();
    void usedBufferAreaIsTransparentAfterAPaint();
    void swathSectionsRender();
    void paintOutsideAViewThrows();
};

void tst_SensorTraceItemOffscreenDelegate::buffersAreSizedFromTheScreensAndGrow()
{
    QVERIFY(OffscreenItem::bufferSize().isEmpty());
    QSize screens(0, 0);
    // Widths add up and the largest height counts, as if the screens stood side by side: 1920 x
    // 1080 and 1280 x 1024 give 3200 x 1080.
    for (const QScreen* screen : QGuiApplication::screens())
        screens =
            QSize(screens.width() + screen->geometry().width(), qMax(screens.height(), screen->geometry().height()));
    {
        TraceView small;
        SensorTrace* trace = small.addTrace(0, 50);
        small.add(trace, QRectF(0.2, 0.2, 0.4, 0.4), 0);
        small.grab();
        QCOMPARE(OffscreenItem::bufferSize(), screens);
    }
    // Larger than all the screens together in both directions, so the first size cannot be enough
    // and the buffers have to grow.
    const QSize large(screens.width() + 100, screens.height() + 50);
    {
        TraceView big(large);
        SensorTrace* trace = big.addTrace(0, 50);
        big.add(trace, QRectF(0.2, 0.2, 0.4, 0.4), 0);
        const QImage image = big.grab();
        QCOMPARE(OffscreenItem::bufferSize(), large);
        // Drawn in full on the large viewport.
        QVERIFY(image.pixelColor(large.width() * 0.3 / 2, large.height() * 0.3) != Qt::white);
    }
    TraceView again;
    SensorTrace* trace = again.addTrace(0, 50);
    again.add(trace, QRectF(0.2, 0.2, 0.4, 0.4), 0);
    again.grab();
    // The smaller view must not shrink the buffers again.
    QCOMPARE(OffscreenItem::bufferSize(), large);
}

void tst_SensorTraceItemOffscreenDelegate::overlapShowsOneTranslucency_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reference");
    // Coverage keeps both footprints; cutting-all shows the newest through the buffer.
    QTest::newRow("coverage, opacity 50") << 0 << "sensor-trace-overlap";
}

void tst_SensorTraceItemOffscreenDelegate::overlapShowsOneTranslucency()
{
    QFETCH(int, mode);
    QFETCH(QString, reference);
    TraceView v;
    SensorTrace* trace = v.addTrace(mode, 50);
    v.add(trace, QRectF(0.2, 0.2, 0.6, 0.6), 0);
    v.add(trace, QRectF(0.5, 0.3, 0.6, 0.6), 1);
    const QImage image = v.grab();
    RENDER_CHECK(image, reference, RenderCheck::Tolerance());

    // Half blue over white, the same in the overlap as in either footprint alone.
    const QColor half(127, 127, 255);
    // At 100 pixels per unit these three points are (0.3, 0.25), only in the first footprint,
    // (0.65, 0.5), in both, and (1.0, 0.85), only in the second.
    const QColor first = image.pixelColor(30, 25);
    const QColor overlap = image.pixelColor(65, 50);
    const QColor second = image.pixelColor(100, 85);
    QVERIFY2(near(first, half), qPrintable(text(first)));
    // Blending each footprint separately would halve red and green twice in the overlap, giving
    // about 63 instead of 127.
    QVERIFY2(near(overlap, half), qPrintable(text(overlap)));
    QVERIFY2(near(second, half), qPrintable(text(second)));
    QCOMPARE(image.pixelColor(150, 50), QColor(Qt::white));
}

void tst_SensorTraceItemOffscreenDelegate::withoutConstantOpacityTheBufferIsMultiplied()
{
    TraceView v;
    SensorTrace* trace = v.addTrace(0, 40);
    // Takes the other drawing path, where the opacity is multiplied into the buffer's own pixels.
    // Opacity 40 becomes alpha 255 * 40 / 100 = 102.
    trace->getOffscreenDelegate()->setConstantOpacitySupported(false);
    v.add(trace, QRectF(0.2, 0.2, 0.6, 0.6), 0);
    const QImage image = v.grab();
    RENDER_CHECK(image, QStringLiteral("sensor-trace-alpha-102"), RenderCheck::Tolerance());
    // Blue at alpha 102 over white: 255 - 102 in red and green.
    const QColor c = image.pixelColor(50, 50);
    QVERIFY2(near(c, QColor(153, 153, 255), 1), qPrintable(text(c)));
}

void tst_SensorTraceItemOffscreenDelegate::usedBufferAreaIsTransparentAfterAPaint()
{
    TraceView v;
    SensorTrace* trace = v.addTrace(0, 50);
    v.add(trace, QRectF(0.2, 0.2, 0.6, 0.6), 0);
    // One footprint lies in each half of the map, so the area to be wiped spans both.
    v.add(trace, QRectF(1.2, 0.1, 0.6, 0.8), 1);
    v.grab();
    QVERIFY(OffscreenItem::buffersDirty());
    // Just the 200 x 100 pixels this view uses are examined, since the buffer is larger than that.
    // Any remains here would show up in the next paint.
    QVERIFY(transparentWithin(OffscreenItem::buffer(OffscreenItem::MainBuffer), QRect(0, 0, 200, 100)));
}

void tst_SensorTraceItemOffscreenDelegate::swathSectionsRender()
{
    TraceView v;
    SensorTrace* trace = v.addTrace(1, 50);
    // The footprints step right by their own width and down by 0.02, so the last one covers x from
    // 1.3 to 1.4.
    for (int i = 0; i < 12; ++i)
        v.add(trace, QRectF(0.2 + 0.1 * i, 0.3 + 0.02 * i, 0.1, 0.3), i, QVector2D(1, 0));
    const QImage image = v.grab();
    RENDER_CHECK(image, QStringLiteral("sensor-trace-swath"), RenderCheck::Tolerance());
    // The swath in half blue; the newest footprint, drawn through the buffer, over it.
    const QColor swath = image.pixelColor(60, 45);
    QVERIFY2(near(swath, QColor(127, 127, 255)), qPrintable(text(swath)));
}

void tst_SensorTraceItemOffscreenDelegate::paintOutsideAViewThrows()
{
    TraceView v;
    SensorTrace* trace = v.addTrace(0, 50);
    v.add(trace, QRectF(0.2, 0.2, 0.6, 0.6), 0);
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    // Declared after the image, so the painter is destroyed first, as QPainter requires of its
    // paint device.
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    // Set by hand because no view fills in the option here.
    option.exposedRect = trace->getOffscreenDelegate()->boundingRect();

    // Without a widget: nothing painted, nothing thrown.
    trace->getOffscreenDelegate()->paint(&painter, &option, nullptr);

    QWidget parent;
    // In a view, paint receives the viewport, whose parent is the view itself. This widget's
    // parent is a plain QWidget, so no view can be found through it.
    QWidget child(&parent);
    try {
        trace->getOffscreenDelegate()->paint(&painter, &option, &child);
        QFAIL("no exception");
    } catch (const MyException& e) {
        // The message contains the full signature of paint, so renaming the class or changing the
        // parameters changes the expected text too.
        QCOMPARE(e.getText(), QStringLiteral("Invalid parent widget in virtual void "
                                             "Orbiscan::Graphics::SensorTraceItemOffscreenDelegate::paint("
                                             "QPainter*, const QStyleOptionGraphicsItem*, QWidget*)"));
    }
}

QTEST_MAIN(tst_SensorTraceItemOffscreenDelegate)
#include "tst_SensorTraceItemOffscreenDelegate.moc"
