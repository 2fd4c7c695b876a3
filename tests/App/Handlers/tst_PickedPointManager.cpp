// Picked-point markers and their manager: the nearest-marker search, deletion (from the list,
// the scene, the updater and the scene's followed item), pens, the refresh at projection
// changes only, the cross's size on the screen at any zoom, and a marker put down in the real
// main window that stays on its place when the user drags the projection centre.

#include "App/Handlers/PickedPoint.h"
#include "App/Handlers/PickedPointManager.h"
#include "App/MainWindow.h"
#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "PickedPointMarkers.h"
#include "ProjectFile.h"
#include "RenderCheck.h"
#include "ShellSettings.h"

#include "Carto/Updater.h"
#include "Deadline.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/WorldScene.h"

#include <MyTime.h>

#include <QApplication>
#include <QGraphicsLineItem>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using App::PickedPoint;
using App::PickedPointManager;

namespace {

// A scene on its own projection, made the current one, with an updater; the markers' world.
struct Board
{
    Geometry::EquirectangularProjection projection;
    Carto::Updater updater{Carto::SurfaceMode};
    Graphics::WorldScene scene{&projection};

    Board() { Geometry::setCurrentProjection(&projection); }
    ~Board() { Geometry::setCurrentProjection(nullptr); }
};

// The bounding box of the pixels that differ clearly from the background.
QRect inkBox(const QImage& image, const QColor& background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                96)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

class tst_PickedPointManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findNearest_data();
    void findNearest();
    void emptyManager();
    void removeLastAndClear();
    void deletedMarkerLeavesTheUpdater();
    void refreshedAtProjectionChangesOnly();
    void followedMarkerDeleted();
    void pensReachExistingMarkers();
    void markerFromScenePoint();
    void crossKeepsItsSizeAtAnyZoom();
    void markerStaysOnPlaceWhenTheCentreMoves();

private:
    QTemporaryDir dir_;
    int closedPort_ = 0;
};

void tst_PickedPointManager::initTestCase()
{
    QVERIFY(dir_.isValid());
    closedPort_ = closedLocalPort();
    QVERIFY(closedPort_ > 0);
}

void tst_PickedPointManager::findNearest_data()
{
    // Markers at scene x offsets from the probe (1, 0.5), all on its row; the index of the one
    // expected (in the order added), -1 for none.
    QTest::addColumn<QList<double>>("offsets");
    QTest::addColumn<float>("radius");
    QTest::addColumn<int>("expected");
    QTest::newRow("radius 3: 2.9 is in, 3.1 is out") << QList<double>{3.1, 2.9} << 3.0f << 1;
    QTest::newRow("radius 3: 2.9 wins before 3.1 added later") << QList<double>{2.9, 3.1} << 3.0f << 0;
    QTest::newRow("radius 3: only 3.1, none") << QList<double>{3.1} << 3.0f << -1;
    QTest::newRow("radius 3: exactly 3 is in") << QList<double>{3.0} << 3.0f << 0;
    QTest::newRow("radius 0: nearest at any distance") << QList<double>{40.0, 25.0, 30.0} << 0.0f << 1;
    QTest::newRow("radius -1: nearest at any distance") << QList<double>{40.0, 25.0, 30.0} << -1.0f << 1;
    QTest::newRow("same point twice: the later") << QList<double>{0.5, 0.5} << -1.0f << 1;
    QTest::newRow("same distance both sides: the later") << QList<double>{0.5, -0.5} << -1.0f << 1;
    QTest::newRow("on the probe") << QList<double>{1.0, 0.0, 2.0} << 0.5f << 1;
}

void tst_PickedPointManager::findNearest()
{
    QFETCH(QList<double>, offsets);
    QFETCH(float, radius);
    QFETCH(int, expected);
    Board board;
    PickedPointManager manager(&board.updater, nullptr);
    // Scene units here are small: the offsets are hundredths of a unit, placed by scene point.
    const Geometry::SceneCoord probe(1.0, 0.5);
    QList<PickedPoint*> added;
    for (double offset : offsets) {
        PickedPoint* point = manager.addPoint(&board.scene, board.projection.unproject(probe));
        point->setScenePosition(probe + QPointF(offset / 100.0, 0.0));
        added << point;
    }
    const float scaledRadius = radius > 0.0f ? radius / 100.0f : radius;
    PickedPoint* found = manager.findNearest(probe, scaledRadius);
    QCOMPARE(found, expected < 0 ? nullptr : added.at(expected));
}

void tst_PickedPointManager::emptyManager()
{
    Board board;
    PickedPointManager manager(&board.updater, nullptr);
    QCOMPARE(manager.findNearest(Geometry::SceneCoord(1.0, 0.5), -1.0f), nullptr);
    QCOMPARE(manager.getLastPoint(), nullptr);
    manager.removeLastPoint();
    manager.clear();
    QVERIFY(manager.points().isEmpty());
}

void tst_PickedPointManager::removeLastAndClear()
{
    Board board;
    PickedPointManager manager(&board.updater, nullptr);
    PickedPoint* first = manager.addPoint(&board.scene, Geometry::GeoCoord(10.0, 20.0));
    PickedPoint* second = manager.addPoint(&board.scene, Geometry::GeoCoord(-5.5, 100.0));
    PickedPoint* third = manager.addPoint(&board.scene, Geometry::GeoCoord(0.0, -170.0));
    QCOMPARE(manager.points(), (QList<PickedPoint*>{first, second, third}));
    QCOMPARE(manager.getLastPoint(), third);
    QCOMPARE(third->zValue(), 117.0);
    QCOMPARE(third->scene(), &board.scene);

    manager.removeLastPoint();
    QCOMPARE(manager.points(), (QList<PickedPoint*>{first, second}));
    QCOMPARE(manager.getLastPoint(), second);
    QCOMPARE(markersIn(&board.scene).size(), 2);

    manager.clear();
    QVERIFY(manager.points().isEmpty());
    QCOMPARE(manager.getLastPoint(), nullptr);
    QVERIFY(markersIn(&board.scene).isEmpty());
    // Nothing of the markers is left in the scene, arms included.
    for (QGraphicsItem* item : board.scene.items())
        QVERIFY(!dynamic_cast<QGraphicsLineItem*>(item));

    // The manager's end deletes what it still holds.
    {
        PickedPointManager scoped(&board.updater, nullptr);
        scoped.addPoint(&board.scene, Geometry::GeoCoord(1.0, 2.0));
        QCOMPARE(markersIn(&board.scene).size(), 1);
    }
    QVERIFY(markersIn(&board.scene).isEmpty());
}

void tst_PickedPointManager::deletedMarkerLeavesTheUpdater()
{
    Board board;
    PickedPointManager manager(&board.updater, nullptr);
    PickedPoint* kept = manager.addPoint(&board.scene, Geometry::GeoCoord(10.0, 20.0));
    PickedPoint* removed = manager.addPoint(&board.scene, Geometry::GeoCoord(30.0, 40.0));
    QVERIFY(board.updater.isRegistered(kept));
    QVERIFY(board.updater.isRegistered(removed));
    const Carto::Updatable* removedAddress = removed;
    manager.removeLastPoint();
    QVERIFY(!board.updater.isRegistered(removedAddress));
    QVERIFY(board.updater.isRegistered(kept));
    // A later projection change reaches only the one left.
    board.projection.moveCentre(Geometry::SceneCoord(1.0, 0.5), Geometry::SceneCoord(1.5, 0.5));
    board.updater.updateOnProjectionChanged(MyTime());
    QCOMPARE(kept->getScenePosition(), board.projection.project(Geometry::GeoCoord(10.0, 20.0)));

    const Carto::Updatable* keptAddress = kept;
    manager.clear();
    QVERIFY(!board.updater.isRegistered(keptAddress));
}

void tst_PickedPointManager::refreshedAtProjectionChangesOnly()
{
    Board board;
    PickedPoint point(Geometry::GeoCoord(10.0, 20.0), &board.updater);
    board.scene.addItem(&point);
    // Equirectangular, centre at 0: x = (lon + 180) / 180, y = (90 - lat) / 180.
    const Geometry::SceneCoord before(200.0 / 180.0, 80.0 / 180.0);
    QCOMPARE(point.getScenePosition(), before);
    QCOMPARE(point.pos(), before);

    // The centre moves by a quarter of the map; a clock tick does not touch the marker...
    board.projection.moveCentre(Geometry::SceneCoord(1.0, 0.5), Geometry::SceneCoord(1.5, 0.5));
    board.updater.update(MyTime());
    QCOMPARE(point.pos(), before);
    // ...the projection-change refresh moves it by the drag, its place on the body unchanged.
    board.updater.updateOnProjectionChanged(MyTime());
    QCOMPARE(point.getGeoPosition(), Geometry::GeoCoord(10.0, 20.0));
    QVERIFY2(std::abs(point.pos().x() - (before.x() + 0.5)) < 1e-6,
             qPrintable(QString::number(point.pos().x(), 'g', 17)));
    QCOMPARE(point.pos().y(), before.y());
    QCOMPARE(point.getScenePosition(), point.pos());
    board.scene.removeItem(&point);
}

void tst_PickedPointManager::followedMarkerDeleted()
{
    // The view follows a marker the user clicked; deleting the marker must not leave the scene
    // following a deleted item. One by removeLastPoint, one by clear.
    Board board;
    PickedPointManager manager(&board.updater, nullptr);
    manager.addPoint(&board.scene, Geometry::GeoCoord(10.0, 20.0));
    PickedPoint* last = manager.addPoint(&board.scene, Geometry::GeoCoord(-10.0, 50.0));
    board.scene.setSelectedItem(last);
    QCOMPARE(board.scene.getSelectedItem(), last);
    manager.removeLastPoint();
    QCOMPARE(board.scene.getSelectedItem(), nullptr);

    board.scene.setSelectedItem(manager.getLastPoint());
    QVERIFY(board.scene.getSelectedItem());
    manager.clear();
    QCOMPARE(board.scene.getSelectedItem(), nullptr);
}

void tst_PickedPointManager::pensReachExistingMarkers()
{
    Board board;
    PickedPointManager manager(&board.updater, nullptr);
    PickedPoint* plain = manager.addPoint(&board.scene, Geometry::GeoCoord(0.0, 0.0));
    PickedPoint* lit = manager.addPoint(&board.scene, Geometry::GeoCoord(5.0, 5.0));
    QCOMPARE(armColour(plain), QColor(Qt::magenta));
    lit->setHighlighted(true);
    QCOMPARE(armColour(lit), QColor(Qt::yellow));

    // Each marker shows the new pen of its own state.
    manager.setPen(QPen(QColor(255, 69, 0)));
    manager.setHighlightPen(QPen(QColor(255, 215, 0)));
    QCOMPARE(armColour(plain), QColor(255, 69, 0));
    QCOMPARE(armColour(lit), QColor(255, 215, 0));
    lit->setHighlighted(false);
    QCOMPARE(armColour(lit), QColor(255, 69, 0));
    // A marker added later gets the manager's pens.
    PickedPoint* later = manager.addPoint(&board.scene, Geometry::GeoCoord(1.0, 1.0));
    QCOMPARE(armColour(later), QColor(255, 69, 0));
    later->setHighlighted(true);
    QCOMPARE(armColour(later), QColor(255, 215, 0));
}

void tst_PickedPointManager::markerFromScenePoint()
{
    Board board;
    std::unique_ptr<PickedPoint> point(PickedPoint::atScenePosition(Geometry::SceneCoord(1.5, 0.25), &board.updater));
    QVERIFY(board.updater.isRegistered(point.get()));
    // lat = 90 - 180 y, lon = 180 x - 180.
    QCOMPARE(point->getGeoPosition(), Geometry::GeoCoord(45.0, 90.0));
    QCOMPARE(point->getScenePosition(), Geometry::SceneCoord(1.5, 0.25));
    const Carto::Updatable* address = point.get();
    point.reset();
    QVERIFY(!board.updater.isRegistered(address));
}

void tst_PickedPointManager::crossKeepsItsSizeAtAnyZoom()
{
    // A marker in the middle of a black map, seen in the map view at two zooms: the same
    // 14-pixel cross on the screen, the same picture as the reference.
    Board board;
    PickedPointManager manager(&board.updater, nullptr);
    manager.setPen(QPen(QColor(255, 69, 0)));
    PickedPoint* point = manager.addPoint(&board.scene, Geometry::GeoCoord(0.0, 0.0));
    App::WorldView view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(200, 150);
    view.setScene(&board.scene);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, Deadline::generousMs));

    const QColor black(0, 0, 0);
    for (double scale : {90.0, 9000.0}) {
        view.setScale(scale, false);
        view.centerOn(1.0, 0.5);
        // On the middle of a pixel, so that the one-pixel arms fall on whole pixels.
        const QPoint centre = view.mapFromScene(QPointF(1.0, 0.5));
        point->setScenePosition(view.mapToScene(centre) + QPointF(0.5, 0.5) / scale);
        const QImage frame = view.viewport()->grab().toImage();
        const QImage around = frame.copy(QRect(centre - QPoint(12, 12), QSize(25, 25)));
        RENDER_CHECK(around, QStringLiteral("picked-point-cross"), RenderCheck::Tolerance());
        // The arms reach 7 pixels each way from the middle, and the default pen's square cap
        // half a pixel further: 15 whole pixels, centred on the marker's pixel.
        const QRect ink = inkBox(around, black);
        QCOMPARE(ink, QRect(QPoint(12 - 7, 12 - 7), QSize(15, 15)));
    }
    view.setScene(nullptr);
}

void tst_PickedPointManager::markerStaysOnPlaceWhenTheCentreMoves()
{
    // In the program: a Shift click in the edit mode puts a marker down; a Control drag moves
    // the projection centre; the marker is redrawn on the same place of the body.
    App::MainWindow window;
    QCOMPARE(window.startUp(shellSettings(QDir(dir_.path()), closedPort_)), 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Deadline::generousMs));
    App::WorldView* view = window.worldView_;
    Geometry::Projection* projection = Geometry::currentProjection;
    QVERIFY(projection);
    view->setManipulationMode(App::EditMode);

    QWidget* viewport = view->viewport();
    auto send = [viewport](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    };
    const QPoint at = viewport->rect().center();
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    const QList<PickedPoint*> markers = markersIn(view->scene());
    QCOMPARE(markers.size(), 1);
    PickedPoint* marker = markers.first();
    const Geometry::GeoCoord geo = marker->getGeoPosition();
    const Geometry::SceneCoord before = marker->pos();

    // A Control drag of 40 pixels to the right, in steps past the 10-pixel threshold.
    view->setFramePending(false);
    const double scale = view->transform().m11();
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);

    // The map turned under the drag: the marker moved by the drag's 40 pixels, its latitude
    // row unchanged, and it still stands on its geographic position.
    QCOMPARE(marker->getGeoPosition(), geo);
    QVERIFY2(std::abs(marker->pos().x() - (before.x() + 40.0 / scale)) < 1e-6,
             qPrintable(QStringLiteral("%1 -> %2, scale %3").arg(before.x()).arg(marker->pos().x()).arg(scale)));
    QCOMPARE(marker->pos().y(), before.y());
    const Geometry::GeoCoord back = projection->unproject(marker->pos());
    QVERIFY(std::abs(back.x() - geo.x()) < 1e-9);
    QVERIFY(std::abs(back.y() - geo.y()) < 1e-9);
}

QTEST_MAIN(tst_PickedPointManager)
#include "tst_PickedPointManager.moc"
