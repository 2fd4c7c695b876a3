/*
 * Checks the three axis end marks and their texts: colours, positions, visibility and drawn
 * pixels. Two helpers sort the item's children by type into crosses and labels, and the tests
 * index those lists as X, Y, Z, so they rely on the order in which childItems() returns the
 * children. Where zoom or pixels matter, a test adds the item to a view fixture; the others use a
 * bare item or a scene with no view.
 */
#include "Deadline.h"
#include "Graphics/AxesItem.h"
#include "Graphics/TextItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QtTest>

using Orbiscan::Graphics::AxesItem;
using Orbiscan::Graphics::TextItem;

namespace {

QList<AxesItem::AxeItem*> crossesOf(const AxesItem& axes)
{
    QList<AxesItem::AxeItem*> crosses;
    for (QGraphicsItem* child : axes.childItems()) {
        // The cast gives null for a child of another type, so labels are skipped here just as
        // crosses are in labelsOf.
        if (auto* cross = dynamic_cast<AxesItem::AxeItem*>(child))
            crosses.append(cross);
    }
    return crosses;
}

QList<TextItem*> labelsOf(const AxesItem& axes)
{
    QList<TextItem*> labels;
    for (QGraphicsItem* child : axes.childItems()) {
        if (auto* label = dynamic_cast<TextItem*>(child))
            labels.append(label);
    }
    return labels;
}

// A view of a 200 by 200 scene that fills its 200 by 200 viewport at scale 1.
struct AxesView
{
    // Declared before the view, so it is destroyed after the view that points at it.
    QGraphicsScene scene;
    QGraphicsView view;

    AxesView()
    {
        scene.setSceneRect(0, 0, 200, 200);
        // crossPicture compares the pixels off the arms with this white.
        scene.setBackgroundBrush(Qt::white);
        view.setScene(&scene);
        // A frame or scroll bars would take pixels from the 200 by 200 viewport.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(200, 200);
        view.show();
    }
};

} // namespace

class TestAxesItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coloursAndTexts();
    // Qt Test runs this slot first, then the test of the same name once per row.
    void endsShiftedByPickTolerance_data();
    void endsShiftedByPickTolerance();
    void endsWithoutAView();
    void labelsSwitchAlone();
    void crossPicture();
};

void TestAxesItem::coloursAndTexts()
{
    AxesItem axes(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), 9, 4);
    const auto crosses = crossesOf(axes);
    const auto labels = labelsOf(axes);
    // A failed QCOMPARE returns, so these two guard the indexing below.
    QCOMPARE(crosses.size(), 3);
    QCOMPARE(labels.size(), 3);
    const QList<QColor> plain = {Qt::red, Qt::green, Qt::blue};
    const QStringList texts = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(crosses[i]->getColor(), plain[i]);
        // The plain colours already have full brightness, so lighter(150) lowers their saturation
        // instead and gives paler tints.
        QCOMPARE(labels[i]->getColor(), plain[i].lighter(150));
        QCOMPARE(labels[i]->getText(), texts[i]);
        QVERIFY(crosses[i]->flags() & QGraphicsItem::ItemIgnoresTransformations);
        QCOMPARE(crosses[i]->boundingRect(), QRectF(-7, -7, 14, 14));
    }
}

void TestAxesItem::endsShiftedByPickTolerance_data()
{
    // The tolerance is a quarter of the scene width of one view pixel, in x and in y alike.
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("tolerance");
    QTest::newRow("one scene unit per pixel") << 1.0 << 0.25;
    // At scale 4 a pixel spans 1/4 scene unit, and a quarter of that is 0.0625.
    QTest::newRow("zoomed in 4 times") << 4.0 << 0.0625;
    QTest::newRow("zoomed out 2 times") << 0.5 << 0.5;
}

void TestAxesItem::endsShiftedByPickTolerance()
{
    QFETCH(qreal, scale);
    QFETCH(qreal, tolerance);
    AxesView v;
    v.view.scale(scale, scale);
    // The scene takes ownership in addItem, so nothing is deleted here.
    auto* axes = new AxesItem(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), 9, 0);
    v.scene.addItem(axes);

    const QPointF xEnd(10, 20), yEnd(150.5, 30), zEnd(60, 199);
    axes->updatePositions(xEnd, yEnd, zEnd);
    const QPointF o(tolerance, tolerance);
    const auto crosses = crossesOf(*axes);
    const auto labels = labelsOf(*axes);
    const QList<QPointF> ends = {xEnd, yEnd, zEnd};
    for (int i = 0; i < 3; ++i) {
        // At scale 4, for example, yEnd (150.5, 30) lands on (150.5625, 30.0625).
        QCOMPARE(crosses[i]->scenePos(), ends[i] + o);
        QCOMPARE(labels[i]->scenePos(), ends[i] + o);
    }
}

// With no view there is no pixel size to derive a shift from, so the end stays exactly where it
// was put.
void TestAxesItem::endsWithoutAView()
{
    QGraphicsScene scene;
    auto* axes = new AxesItem(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), 9, 0);
    scene.addItem(axes);
    axes->updatePositions(QPointF(1, 2), QPointF(3, 4), QPointF(5, 6));
    QCOMPARE(crossesOf(*axes)[1]->scenePos(), QPointF(3, 4));
}

void TestAxesItem::labelsSwitchAlone()
{
    AxesItem axes(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), 9, 0);
    axes.setLabelsVisible(false);
    for (auto* label : labelsOf(axes))
        QVERIFY(!label->isVisible());
    for (auto* cross : crossesOf(axes))
        QVERIFY(cross->isVisible());
    axes.setLabelsVisible(true);
    for (auto* label : labelsOf(axes))
        QVERIFY(label->isVisible());
}

void TestAxesItem::crossPicture()
{
    AxesView v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.view, Deadline::generousMs));
    v.view.scale(2, 2); // crosses keep their pixel size
    // The viewport now shows scene 0 to 100 both ways, so the ends fall on pixels (80, 80), (120,
    // 80) and (100, 120), too far apart for the arms to meet.
    v.view.centerOn(50, 50);
    auto* axes = new AxesItem(QString(), QString(), QString(), 9, 0);
    v.scene.addItem(axes);
    axes->updatePositions(QPointF(40, 40), QPointF(60, 40), QPointF(50, 60));

    const QImage image = v.view.grab().toImage();
    // A failed comparison leaves only the lambda, so the remaining crosses are still checked.
    auto expectCross = [&](const QPointF& end, const QColor& colour) {
        const QPoint c = v.view.mapFromScene(end);
        QCOMPARE(image.pixelColor(c), colour);
        QCOMPARE(image.pixelColor(c + QPoint(7, 0)), colour);
        QCOMPARE(image.pixelColor(c + QPoint(-7, 0)), colour);
        QCOMPARE(image.pixelColor(c + QPoint(0, 7)), colour);
        QCOMPARE(image.pixelColor(c + QPoint(0, -7)), colour);
        // Two pixels past the arm's tip, then a point between two arms: the mark must end at 7 and
        // not be a filled square.
        QCOMPARE(image.pixelColor(c + QPoint(9, 0)), QColor(Qt::white));
        QCOMPARE(image.pixelColor(c + QPoint(3, 3)), QColor(Qt::white));
    };
    expectCross(QPointF(40, 40), Qt::red);
    expectCross(QPointF(60, 40), Qt::green);
    expectCross(QPointF(50, 60), Qt::blue);
}

// Supplies the QApplication that the views need.
QTEST_MAIN(TestAxesItem)
#include "tst_AxesItem.moc"
