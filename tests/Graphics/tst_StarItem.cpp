/*
 * Checks a star's look when highlighted and not, and what it does with mouse events. The state
 * test drives a lone star through highlight() and unhighlight() and reads its properties. The
 * mouse tests put a star in a scene shown by a view of the same size, so scene and viewport
 * coordinates agree, and send events to the viewport. PressRecorder, lying under the star, tells
 * whether a press was passed on.
 */
#include "Deadline.h"
#include "Graphics/StarItem.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QtTest>

using Orbiscan::Graphics::StarItem;

namespace {

// Records the presses that reach it, below the star.
class PressRecorder : public QGraphicsRectItem
{
public:
    explicit PressRecorder(const QRectF& rect)
        : QGraphicsRectItem(rect)
    {
    }
    int presses = 0;

protected:
    // Accepting the press ends its way through the items and makes this one the mouse grabber
    // until the release.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

} // namespace

class TestStarItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void states_data();
    void states();
    void isAQGraphicsEllipseItem();
    void pressPassesThroughUnlessHighlighted_data();
    void pressPassesThroughUnlessHighlighted();
    void doubleClickEmitsOnce();
};

void TestStarItem::states_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<double>("z");
    QTest::addColumn<QColor>("brush");
    QTest::addColumn<double>("scale");

    QTest::newRow("as constructed") << QStringList() << false << 101.0 << QColor(Qt::white) << 1.0;
    QTest::newRow("highlighted") << QStringList{"highlight"} << true << 1000.0 << QColor(Qt::red) << 2.0;
    // A second highlight() must change nothing: were the scale multiplied each time, it would be 4
    // here.
    QTest::newRow("highlighted twice") << QStringList{"highlight", "highlight"} << true << 1000.0 << QColor(Qt::red)
                                       << 2.0;
    QTest::newRow("unhighlighted, never highlighted")
        << QStringList{"unhighlight"} << false << 101.0 << QColor(Qt::white) << 1.0;
    QTest::newRow("highlighted then unhighlighted")
        << QStringList{"highlight", "unhighlight"} << false << 101.0 << QColor(Qt::white) << 1.0;
}

void TestStarItem::states()
{
    QFETCH(QStringList, calls);
    QFETCH(bool, highlighted);
    QFETCH(double, z);
    QFETCH(QColor, brush);
    QFETCH(double, scale);

    StarItem star(6.0, QStringLiteral("HIP:1 - Vmag:2"));
    star.setPos(40, 30);
    // Each word other than "highlight" counts as unhighlight, so a row has to spell it exactly.
    for (const QString& call : calls) {
        if (call == QLatin1String("highlight"))
            star.highlight();
        else
            star.unhighlight();
    }
    QCOMPARE(star.isHighlighted(), highlighted);
    QCOMPARE(star.zValue(), z);
    QCOMPARE(star.brush().color(), brush);
    QCOMPARE(star.brush().style(), Qt::SolidPattern);
    // The scale does not alter rect(): at scale 2 the rectangle below is still 6 wide, though the
    // disc is drawn 12 wide.
    QCOMPARE(star.scale(), scale);
    // The disc stays centred on the star's position, in pixels.
    QCOMPARE(star.rect(), QRectF(-3, -3, 6, 6));
    QCOMPARE(star.mapToScene(star.rect().center()), QPointF(40, 30));
    // With this flag the star keeps its size in pixels when the view is zoomed.
    QVERIFY(star.flags() & QGraphicsItem::ItemIgnoresTransformations);
    QCOMPARE(star.toolTip(), QStringLiteral("HIP:1 - Vmag:2"));
    QVERIFY(!star.parentItem());
    QVERIFY(!star.parent());
}

// qgraphicsitem_cast compares type() with the type number of the ellipse class, so a StarItem that
// reported a type of its own would fail here. The class name shows that the star has its own
// meta-object as well.
void TestStarItem::isAQGraphicsEllipseItem()
{
    StarItem star(3.0, QString());
    QCOMPARE(star.metaObject()->className(), "Orbiscan::Graphics::StarItem");
    QGraphicsItem* item = &star;
    QVERIFY(qgraphicsitem_cast<QGraphicsEllipseItem*>(item));
}

void TestStarItem::pressPassesThroughUnlessHighlighted_data()
{
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<int>("pressesBelow");
    QTest::newRow("normal star: the item below gets the press") << false << 1;
    QTest::newRow("highlighted star keeps the press") << true << 0;
}

void TestStarItem::pressPassesThroughUnlessHighlighted()
{
    QFETCH(bool, highlighted);
    QFETCH(int, pressesBelow);

    QGraphicsScene scene(0, 0, 200, 100);
    auto* below = new PressRecorder(QRectF(0, 0, 200, 100));
    // Below both z values of the star, 101 and 1000, so the star is offered the press first in
    // either row.
    below->setZValue(50);
    scene.addItem(below);
    // The scene owns the star and the recorder once they are added and deletes them with itself.
    auto* star = new StarItem(10.0, QString());
    star->setPos(100, 50);
    scene.addItem(star);
    if (highlighted)
        star->highlight();
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFixedSize(200, 100);
    view.setSceneRect(0, 0, 200, 100);
    view.show();
    // The position is mapped and the events are sent only once the window is shown, when the view
    // has its final geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&view, Deadline::generousMs));

    const QPoint at = view.mapFromScene(QPointF(100, 50));
    // A view receives its mouse events through the viewport, so both the target and the
    // coordinates are the viewport's.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(below->presses, pressesBelow);
    // The release ends any grab, so even a highlighted star that kept the press must not hold the
    // mouse afterwards.
    QCOMPARE(scene.mouseGrabberItem() == star, false);
}

void TestStarItem::doubleClickEmitsOnce()
{
    QGraphicsScene scene(0, 0, 200, 100);
    auto* star = new StarItem(10.0, QString());
    star->setPos(100, 50);
    scene.addItem(star);
    // Connected before any event is sent, so no emission is missed. The star is not highlighted
    // here: a double click has to reach it although single presses pass through.
    QSignalSpy spy(star, &StarItem::sigDoubleClicked);
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setFixedSize(200, 100);
    view.setSceneRect(0, 0, 200, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, Deadline::generousMs));

    const QPoint at = view.mapFromScene(QPointF(100, 50));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Ends the grab a double click may start, so that the next one is delivered by position and
    // not to the star.
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(spy.count(), 1);
    // A double click away from the star is none on it.
    const QPoint away = view.mapFromScene(QPointF(10, 10));
    // The disc of diameter 10 covers 95 to 105 across and 45 to 55 down, far from (10, 10).
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, away);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, away);
    // The spy keeps counting over the whole test, so a count still at 1 means that nothing was
    // added.
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestStarItem)
#include "tst_StarItem.moc"
