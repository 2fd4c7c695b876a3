/*
 * Shows a movable text over a zoomed view and checks that it keeps its place in viewport pixels.
 * The text remembers a viewport point, while its item position is in scene units, so the position
 * has to be worked out again from that point after each zoom or scroll. A drag made of synthetic
 * mouse events changes the remembered point.
 */
#include "Graphics/OverlayText.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QtTest>

using Orbiscan::Graphics::OverlayText;

namespace {

// A map view of fixed size, zoomed in on a 2 x 1 scene as the world view is.
struct MapView
{
    QGraphicsScene scene;
    QGraphicsView view;
    // The scene owns the text once it is added. The pointer serves the tests only.
    OverlayText* text;

    MapView()
        : text(new OverlayText(&view))
    {
        scene.setSceneRect(0, 0, 2, 1);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setTransformationAnchor(QGraphicsView::AnchorViewCenter);
        view.setFixedSize(400, 300);
        view.scale(300, 300);
        text->setPlainText(QStringLiteral("Flash message"));
        scene.addItem(text);
        view.show();
        // Comes last because the mapping to the scene depends on the size, scale and scroll
        // position set above.
        placeText();
    }

    // What the view does before each of its paints.
    void placeText() { text->setPos(view.mapToScene(text->getViewPosition())); }

    // Coordinates are viewport pixels, and sendEvent() delivers before it returns. The buttons
    // argument is the state after the event: held during moves, or the item would not be dragged,
    // and none on release.
    void sendMouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
};

} // namespace

class tst_OverlayText : public QObject
{
    Q_OBJECT

private slots:
    void settings();
    void keepsItsViewportPointAfterDragAndZoom();
};

void tst_OverlayText::settings()
{
    MapView map;
    QCOMPARE(map.text->getViewPosition(), QPoint(10, 100));
    QCOMPARE(map.text->zValue(), 115.0);
    QVERIFY(map.text->flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(map.text->flags() & QGraphicsItem::ItemIgnoresTransformations);
    QCOMPARE(map.text->defaultTextColor(), QColor(Qt::red));
    QCOMPARE(map.text->parentItem(), nullptr);
    QCOMPARE(QString::fromLatin1(map.text->metaObject()->className()),
             QStringLiteral("Orbiscan::Graphics::OverlayText"));
}

void tst_OverlayText::keepsItsViewportPointAfterDragAndZoom()
{
    MapView map;
    // Eight pixels inside the text's corner, so that the press lands on the item.
    const QPoint grab = map.text->getViewPosition() + QPoint(8, 8);
    map.sendMouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    map.sendMouse(QEvent::MouseMove, grab + QPoint(20, 10), Qt::LeftButton);
    // Offsets count from the press, not from the previous move: (10, 100) + (50, 30) = (60, 130).
    // Adding up the moves would give (80, 140).
    map.sendMouse(QEvent::MouseMove, grab + QPoint(50, 30), Qt::LeftButton);
    map.sendMouse(QEvent::MouseButtonRelease, grab + QPoint(50, 30), Qt::NoButton);
    QCOMPARE(map.text->getViewPosition(), QPoint(60, 130));

    map.view.scale(2.5, 2.5);
    map.view.centerOn(1.3, 0.4);
    map.placeText();
    // Mapping back rounds to whole pixels, so the comparison with an integer point is exact.
    QCOMPARE(map.view.mapFromScene(map.text->scenePos()), QPoint(60, 130));
    QCOMPARE(map.text->getViewPosition(), QPoint(60, 130));
}

QTEST_MAIN(tst_OverlayText)
#include "tst_OverlayText.moc"
