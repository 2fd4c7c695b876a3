/*
 * Renders a small fixed scene to an image and checks how RenderCheck compares it with a stored
 * reference, covering both accepted and rejected images. The tests build their scene through one
 * shared helper, so disc position, output size and tolerance are what vary. Rejections are judged
 * by the returned message and, in the data-driven test, by the image files left in the failure
 * directory. Those files share fixed names between tests, so tests delete what they produce.
 */
#include "RenderCheck.h"

#include <QFile>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QtTest>

namespace {

// A red disc and a blue square bar on a 2 x 1 scene, the shape of a small map.
void fill(QGraphicsScene& scene, qreal discX)
{
    // Fixes the area that callers render. Left unset, sceneRect() would follow the items' bounds,
    // starting at x 0.1 instead of 0, and the scale would no longer be 100 pixels per unit at 200
    // x 100.
    scene.setSceneRect(0, 0, 2, 1);
    auto* disc = scene.addEllipse(QRectF(discX, 0.25, 0.5, 0.5), Qt::NoPen, QBrush(Qt::red));
    disc->setZValue(1);
    scene.addRect(QRectF(0.1, 0.8, 1.8, 0.1), Qt::NoPen, QBrush(Qt::blue));
}

} // namespace

class TestRenderCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sceneMatchesItsReference();
    void changes_data();
    void changes();
    void missingReferenceFails();
    void sizeMismatchFails();
};

void TestRenderCheck::sceneMatchesItsReference()
{
    QGraphicsScene scene;
    fill(scene, 0.4);
    RENDER_CHECK(RenderCheck::renderScene(scene, scene.sceneRect(), QSize(200, 100)),
                 QStringLiteral("render-check-disc"), RenderCheck::Tolerance());
}

void TestRenderCheck::changes_data()
{
    QTest::addColumn<qreal>("discX");
    QTest::addColumn<int>("perChannel");
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("matches");
    // A shift of a fraction of a pixel moves only the antialiased rim.
    QTest::newRow("subpixel shift passes") << 0.402 << 16 << 0.01 << true;
    // At 100 pixels per unit, 0.6 puts the disc 20 pixels right of the reference position 0.4.
    // That alters roughly a tenth of the image, which lies between the shares 0.002 and 0.5, so
    // this row and the next differ only in the verdict.
    QTest::newRow("moved disc fails") << 0.6 << 16 << 0.002 << false;
    QTest::newRow("moved disc passes a loose share") << 0.6 << 16 << 0.5 << true;
}

void TestRenderCheck::changes()
{
    QFETCH(qreal, discX);
    QFETCH(int, perChannel);
    QFETCH(double, share);
    QFETCH(bool, matches);
    QGraphicsScene scene;
    fill(scene, discX);
    const QImage image = RenderCheck::renderScene(scene, scene.sceneRect(), QSize(200, 100));
    const QString name = QStringLiteral("render-check-disc");
    const QString actual = RenderCheck::failureDirectory() + QStringLiteral("/render-check-disc.actual.png");
    const QString diff = RenderCheck::failureDirectory() + QStringLiteral("/render-check-disc.diff.png");
    // Leftovers from an earlier run would make the existence checks below meaningless.
    QFile::remove(actual);
    QFile::remove(diff);
    QString why;
    QCOMPARE(RenderCheck::matches(image, name, RenderCheck::Tolerance{perChannel, share}, &why), matches);
    QCOMPARE(QFile::exists(actual), !matches);
    QCOMPARE(QFile::exists(diff), !matches);
    if (!matches) {
        // A failed check returns from the function at once, so the images then stay on disk for
        // inspection.
        QVERIFY2(why.contains(actual) && why.contains(diff), qPrintable(why));
        QCOMPARE(QImage(actual).size(), image.size());
        QFile::remove(actual);
        QFile::remove(diff);
    }
}

void TestRenderCheck::missingReferenceFails()
{
    QGraphicsScene scene;
    fill(scene, 0.4);
    QString why;
    QVERIFY(!RenderCheck::matches(RenderCheck::renderScene(scene, scene.sceneRect(), QSize(20, 10)),
                                  QStringLiteral("no-such-reference"), RenderCheck::Tolerance(), &why));
    QVERIFY2(why.startsWith(QStringLiteral("no reference image")), qPrintable(why));
    QFile::remove(RenderCheck::failureDirectory() + QStringLiteral("/no-such-reference.actual.png"));
}

void TestRenderCheck::sizeMismatchFails()
{
    QGraphicsScene scene;
    fill(scene, 0.4);
    QString why;
    // Same scene at half the scale, so the size alone must cause the rejection, and the message
    // must give both sizes.
    QVERIFY(!RenderCheck::matches(RenderCheck::renderScene(scene, scene.sceneRect(), QSize(100, 50)),
                                  QStringLiteral("render-check-disc"), RenderCheck::Tolerance(), &why));
    QVERIFY2(why.contains(QStringLiteral("100x50")) && why.contains(QStringLiteral("200x100")), qPrintable(why));
    QFile::remove(RenderCheck::failureDirectory() + QStringLiteral("/render-check-disc.actual.png"));
}

QTEST_MAIN(TestRenderCheck)
#include "tst_RenderCheck.moc"
