// The point editor in the real main window and view: Shift clicks put points down and copy
// them to the clipboard, the normal mode forgets them when Shift is released and the edit mode
// keeps them, Alt highlights the nearest point within reach and moves it, and a mode switch in
// the middle of an Alt move lets the point go before it is deleted.

#include "App/Handlers/PickedPoint.h"
#include "App/MainWindow.h"
#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "PickedPointMarkers.h"
#include "ProjectFile.h"
#include "ShellSettings.h"

#include "Deadline.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/Projection.h"
#include "Graphics/Scene.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsLineItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Orbiscan;
using App::PickedPoint;
using App::WorldView;

namespace {

const QColor normalColour(255, 69, 0);
const QColor highlightColour(255, 215, 0);

// The program started on a small project, its view shown; the view's scale fixed so that
// whole pixels fall on round coordinates.
struct Program
{
    App::MainWindow window;
    WorldView* view = nullptr;
    QWidget* viewport = nullptr;

    bool start(const QDir& dir, int port, int precision)
    {
        ProjectFile project;
        project.state = QStringLiteral("<uint name=\"GeographicPrecisionDisplay\" value=\"%1\"/>").arg(precision);
        if (window.startUp(shellSettings(dir, port, project)) != 0)
            return false;
        window.resize(800, 600);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, Deadline::generousMs))
            return false;
        view = window.worldView_;
        viewport = view->viewport();
        // 1800 view pixels per scene unit: a tenth of a degree per pixel.
        view->setScale(1800.0, false);
        return true;
    }

    Graphics::Scene* scene() const { return window.controller()->getScene(); }

    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    void key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(view, &event);
    }
    void press(int k) { key(QEvent::KeyPress, k, k == Qt::Key_Shift ? Qt::ShiftModifier : Qt::AltModifier); }
    void releaseKey(int k) { key(QEvent::KeyRelease, k, Qt::NoModifier); }
    void shiftClick(const QPoint& at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    }
    void altHover(const QPoint& at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::AltModifier); }

    //! Centres the view on \a geo and returns its pixel; the pixel's own coordinates are checked.
    QPoint pixelOf(const Geometry::GeoCoord& geo, double tolerance = 1e-9)
    {
        const Geometry::SceneCoord point = Geometry::currentProjection->project(geo);
        view->centerOn(point);
        const QPoint pixel = view->mapFromScene(point);
        const Geometry::GeoCoord back = Geometry::currentProjection->unproject(view->mapToScene(pixel));
        // A failure here is the test's own set-up: the pixel does not show the coordinates.
        const bool exact = std::abs(back.x() - geo.x()) <= tolerance && std::abs(back.y() - geo.y()) <= tolerance;
        QTest::qVerify(exact, "pixelOf", "the pixel does not show the coordinates asked for", __FILE__, __LINE__);
        return pixel;
    }

    //! One point put down at \a geo, Shift pressed and released around the click; its pixel.
    QPoint putPoint(const Geometry::GeoCoord& geo)
    {
        press(Qt::Key_Shift);
        const QPoint at = pixelOf(geo);
        shiftClick(at);
        releaseKey(Qt::Key_Shift);
        return at;
    }

    //! A plain drag of the left button from \a from to \a to; how far the view scrolled right.
    int plainDrag(const QPoint& from, const QPoint& to)
    {
        const int before = view->horizontalScrollBar()->value();
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        return view->horizontalScrollBar()->value() - before;
    }

    QList<PickedPoint*> markers() const { return markersIn(scene(), Qt::AscendingOrder); }

    QGraphicsLineItem* rubberBand() const
    {
        for (QGraphicsItem* item : scene()->items())
            if (auto* line = dynamic_cast<QGraphicsLineItem*>(item))
                if (!line->parentItem() && line->zValue() == 116.0)
                    return line;
        return nullptr;
    }

    Qt::CursorShape cursor() const { return viewport->cursor().shape(); }
};

QString copiedText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? data->text() : QString();
}

void setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace

class tst_PointEditorHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clipboardText_data();
    void clipboardText();
    void pointsInNormalAndEditMode_data();
    void pointsInNormalAndEditMode();
    void noPointsLeaveTheClipboardAlone();
    void sameModeAgainDeletesPoints();
    void altHoverReach_data();
    void altHoverReach();
    void altInNormalModeIsNotConsumed();
    void altMoveCarriesThePoint();
    void escapeDuringAltMove();
    void altReleasedBeforeTheButton();
    void followedPointDeletedOnShiftRelease();

private:
    QTemporaryDir dir_;
    int closedPort_ = 0;
};

void tst_PointEditorHandler::initTestCase()
{
    QVERIFY(dir_.isValid());
    closedPort_ = closedLocalPort();
    QVERIFY(closedPort_ > 0);
}

void tst_PointEditorHandler::clipboardText_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<Geometry::GeoCoord>>("clicks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two points, precision 4") << 4 << 1800.0 << QList<Geometry::GeoCoord>{{10.0, 20.0}, {-5.5, 100.0}}
                                             << QStringLiteral("10.0000 20.0000\n-5.5000 100.0000");
    QTest::newRow("precision 0 rounds") << 0 << 1800.0 << QList<Geometry::GeoCoord>{{10.4, 20.6}}
                                        << QStringLiteral("10 21");
    // A hundred-thousandth of a degree per pixel: the first pixel east of the antimeridian.
    QTest::newRow("longitude -179.99999 rounds to -180")
        << 4 << 1.8e7 << QList<Geometry::GeoCoord>{{10.0, -179.99999}} << QStringLiteral("10.0000 -180.0000");
}

void tst_PointEditorHandler::clipboardText()
{
    QFETCH(int, precision);
    QFETCH(double, scale);
    QFETCH(QList<Geometry::GeoCoord>, clicks);
    QFETCH(QString, expected);
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, precision));
    program.view->setScale(scale, false);
    program.view->setManipulationMode(App::EditMode);
    QSignalSpy status(program.view, &WorldView::sigStatusBar);

    program.press(Qt::Key_Shift);
    for (const Geometry::GeoCoord& geo : clicks)
        program.shiftClick(program.pixelOf(geo, 2e-6));
    // Every point added copies them all.
    QCOMPARE(status.count(), clicks.size());
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Coordinates copied to clipboard."));
    QCOMPARE(status.last().at(1).toInt(), 2);
    QCOMPARE(copiedText(), expected);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QVERIFY(data);
    QVERIFY(data->hasText());
    QCOMPARE(data->data(QStringLiteral("wux/plaintext")), QByteArray("polygon"));

    // The release of Shift copies them once more.
    setClipboardText(QStringLiteral("something else"));
    program.releaseKey(Qt::Key_Shift);
    QCOMPARE(copiedText(), expected);
    QCOMPARE(status.count(), clicks.size() + 1);
}

void tst_PointEditorHandler::pointsInNormalAndEditMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kept");
    QTest::newRow("normal mode forgets them") << int(App::NormalMode) << 0;
    QTest::newRow("edit mode keeps them") << int(App::EditMode) << 3;
}

void tst_PointEditorHandler::pointsInNormalAndEditMode()
{
    QFETCH(int, mode);
    QFETCH(int, kept);
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, 4));
    program.view->setManipulationMode(App::ManipulationMode(mode));
    QGraphicsLineItem* band = program.rubberBand();
    QVERIFY(band);
    QVERIFY(!band->isVisible());

    program.press(Qt::Key_Shift);
    QCOMPARE(program.cursor(), Qt::CrossCursor);
    const QList<Geometry::GeoCoord> clicks{{10.0, 20.0}, {12.0, 20.5}, {11.0, 21.0}};
    for (const Geometry::GeoCoord& geo : clicks)
        program.shiftClick(program.pixelOf(geo));
    QCOMPARE(program.markers().size(), 3);

    // The rubber band runs from the last point to the mouse while Shift is held.
    QVERIFY(band->isVisible());
    const QPoint last = program.view->mapFromScene(program.markers().last()->pos());
    QSignalSpy picked(program.view, &WorldView::sigPickedCoordinates);
    program.mouse(QEvent::MouseMove, last + QPoint(30, 10), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    const QLineF line = band->line();
    QVERIFY((band->mapToScene(line.p1()) - program.markers().last()->pos()).manhattanLength() < 1e-9);
    QVERIFY((band->mapToScene(line.p2()) - program.view->mapToScene(last + QPoint(30, 10))).manhattanLength() < 1e-9);
    // The view reports the last point with the coordinates under the mouse.
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).value<Geometry::SceneCoord>(), program.markers().last()->pos());
    QCOMPARE(picked.at(0).at(2).toBool(), true);

    program.releaseKey(Qt::Key_Shift);
    QCOMPARE(program.cursor(), Qt::ArrowCursor);
    QVERIFY(!band->isVisible());
    QCOMPARE(copiedText(), QStringLiteral("10.0000 20.0000\n12.0000 20.5000\n11.0000 21.0000"));
    QCOMPARE(program.markers().size(), kept);

    // A second Shift sequence adds to what is kept.
    program.press(Qt::Key_Shift);
    program.shiftClick(program.pixelOf({-1.0, 2.0}));
    program.releaseKey(Qt::Key_Shift);
    QCOMPARE(program.markers().size(), kept == 0 ? 0 : kept + 1);
    QCOMPARE(copiedText().count(QLatin1Char('\n')), kept == 0 ? 0 : kept);
    QVERIFY(copiedText().endsWith(QStringLiteral("-1.0000 2.0000")));
}

void tst_PointEditorHandler::noPointsLeaveTheClipboardAlone()
{
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, 4));
    program.view->setManipulationMode(App::EditMode);
    setClipboardText(QStringLiteral("kept"));
    QSignalSpy status(program.view, &WorldView::sigStatusBar);
    program.press(Qt::Key_Shift);
    program.releaseKey(Qt::Key_Shift);
    program.press(Qt::Key_Alt);
    program.releaseKey(Qt::Key_Alt);
    QCOMPARE(copiedText(), QStringLiteral("kept"));
    QCOMPARE(status.count(), 0);
    // A click without Shift adds nothing either.
    program.mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    program.mouse(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(program.markers().isEmpty());
    QCOMPARE(copiedText(), QStringLiteral("kept"));
}

void tst_PointEditorHandler::sameModeAgainDeletesPoints()
{
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, 4));
    program.view->setManipulationMode(App::EditMode);
    program.press(Qt::Key_Shift);
    program.shiftClick(program.pixelOf({5.0, 5.0}));
    program.shiftClick(program.pixelOf({6.0, 5.0}));
    program.releaseKey(Qt::Key_Shift);
    QCOMPARE(program.markers().size(), 2);
    program.view->setManipulationMode(App::EditMode);
    QVERIFY(program.markers().isEmpty());
    QVERIFY(!program.rubberBand()->isVisible());
    // Without points the view reports no last pick.
    QSignalSpy picked(program.view, &WorldView::sigPickedCoordinates);
    program.mouse(QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(2).toBool(), false);
}

void tst_PointEditorHandler::altHoverReach_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("reached");
    QTest::newRow("15 right, 5 down: 250") << QPoint(15, 5) << true;
    QTest::newRow("5 left, 15 up: 250") << QPoint(-5, -15) << true;
    QTest::newRow("16 right, level: 256") << QPoint(16, 0) << false;
    QTest::newRow("11 and 12: 265") << QPoint(11, -12) << false;
    QTest::newRow("on it") << QPoint(0, 0) << true;
}

void tst_PointEditorHandler::altHoverReach()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, reached);
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, 4));
    program.view->setManipulationMode(App::EditMode);
    const QPoint at = program.putPoint({10.0, 20.0});
    PickedPoint* point = program.markers().value(0);
    QVERIFY(point);
    QCOMPARE(program.view->mapFromScene(point->pos()), at);
    QCOMPARE(armColour(point), normalColour);

    program.press(Qt::Key_Alt);
    QCOMPARE(program.cursor(), Qt::CrossCursor);
    program.altHover(at + offset);
    QCOMPARE(armColour(point), reached ? highlightColour : normalColour);
    // Leaving the reach takes the highlight away again.
    program.altHover(at + QPoint(40, 40));
    QCOMPARE(armColour(point), normalColour);
    program.releaseKey(Qt::Key_Alt);
    QCOMPARE(program.cursor(), Qt::ArrowCursor);
}

void tst_PointEditorHandler::altInNormalModeIsNotConsumed()
{
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, 4));
    QCOMPARE(program.view->manipulationMode(), App::NormalMode);
    program.press(Qt::Key_Shift);
    program.shiftClick(program.pixelOf({10.0, 20.0}));
    QCOMPARE(program.cursor(), Qt::ArrowCursor);
    // The handler leaves Alt to the view in the normal mode: no cross, no copy on release.
    setClipboardText(QStringLiteral("kept"));
    program.key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(program.cursor(), Qt::ArrowCursor);
    program.key(QEvent::KeyRelease, Qt::Key_Alt, Qt::ShiftModifier);
    QCOMPARE(copiedText(), QStringLiteral("kept"));
    program.releaseKey(Qt::Key_Shift);
    QCOMPARE(copiedText(), QStringLiteral("10.0000 20.0000"));

    // In the edit mode the same key is the handler's.
    program.view->setManipulationMode(App::EditMode);
    program.press(Qt::Key_Shift);
    program.shiftClick(program.pixelOf({10.0, 20.0}));
    program.releaseKey(Qt::Key_Shift);
    setClipboardText(QStringLiteral("kept"));
    program.press(Qt::Key_Alt);
    QCOMPARE(program.cursor(), Qt::CrossCursor);
    program.releaseKey(Qt::Key_Alt);
    QCOMPARE(program.cursor(), Qt::ArrowCursor);
    QCOMPARE(copiedText(), QStringLiteral("10.0000 20.0000"));
}

void tst_PointEditorHandler::altMoveCarriesThePoint()
{
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, 4));
    program.view->setManipulationMode(App::EditMode);
    const QPoint at = program.putPoint({10.0, 20.0});
    PickedPoint* point = program.markers().value(0);
    QVERIFY(point);
    const QPoint scroll(program.view->horizontalScrollBar()->value(), program.view->verticalScrollBar()->value());

    program.press(Qt::Key_Alt);
    program.altHover(at + QPoint(3, 3));
    program.mouse(QEvent::MouseButtonPress, at + QPoint(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    QVERIFY(program.scene()->hasDraggedItems());
    // 20 pixels right and 30 down: 2 degrees east, 3 south.
    const QPoint to = at + QPoint(20, 30);
    program.mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    QVERIFY((point->pos() - program.view->mapToScene(to)).manhattanLength() < 1e-12);
    QVERIFY(std::abs(point->getGeoPosition().x() - 7.0) < 1e-9);
    QVERIFY(std::abs(point->getGeoPosition().y() - 22.0) < 1e-9);
    // The point held the mouse: the view did not pan.
    QCOMPARE(QPoint(program.view->horizontalScrollBar()->value(), program.view->verticalScrollBar()->value()), scroll);
    program.mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    QVERIFY(!program.scene()->hasDraggedItems());
    // After the move the point stays highlighted; the release of Alt copies the new place.
    QCOMPARE(armColour(point), highlightColour);
    program.releaseKey(Qt::Key_Alt);
    QCOMPARE(copiedText(), QStringLiteral("7.0000 22.0000"));
    QCOMPARE(program.markers().size(), 1);
}

void tst_PointEditorHandler::escapeDuringAltMove()
{
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, 4));
    program.view->setManipulationMode(App::EditMode);
    program.press(Qt::Key_Shift);
    const QPoint at = program.pixelOf({10.0, 20.0});
    program.shiftClick(at);
    program.shiftClick(at + QPoint(100, 0));
    program.releaseKey(Qt::Key_Shift);
    QCOMPARE(program.markers().size(), 2);

    program.press(Qt::Key_Alt);
    program.altHover(at);
    program.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    program.mouse(QEvent::MouseMove, at + QPoint(0, 20), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    QVERIFY(program.scene()->hasDraggedItems());
    QCOMPARE(program.scene()->getDraggedItems().size(), 1);

    // Escape: nothing to cancel, so the view goes to the normal mode; the points go, the moved
    // one out of the scene's dragged items first.
    program.key(QEvent::KeyPress, Qt::Key_Escape, Qt::AltModifier);
    QCOMPARE(program.view->manipulationMode(), App::NormalMode);
    QVERIFY(program.markers().isEmpty());
    QVERIFY(program.scene()->getDraggedItems().isEmpty());
    // The rest of the gesture reaches a handler that no longer knows the point.
    program.mouse(QEvent::MouseMove, at + QPoint(0, 30), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    program.mouse(QEvent::MouseButtonRelease, at + QPoint(0, 30), Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    program.releaseKey(Qt::Key_Alt);

    // The view pans again.
    QCOMPARE(program.plainDrag(at, at + QPoint(-40, 0)), 40);

    // A new point is hovered and moved as the first one was.
    program.view->setManipulationMode(App::EditMode);
    const QPoint again = program.putPoint({-20.0, 40.0});
    PickedPoint* point = program.markers().value(0);
    QVERIFY(point);
    program.press(Qt::Key_Alt);
    program.altHover(again + QPoint(2, 0));
    QCOMPARE(armColour(point), highlightColour);
    program.altHover(again + QPoint(50, 0));
    QCOMPARE(armColour(point), normalColour);
    program.releaseKey(Qt::Key_Alt);
}

void tst_PointEditorHandler::altReleasedBeforeTheButton()
{
    // Alt let go in the middle of a move ends it: the point no longer holds the mouse, and the
    // view pans again once the button is up.
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, 4));
    program.view->setManipulationMode(App::EditMode);
    const QPoint at = program.putPoint({10.0, 20.0});
    PickedPoint* point = program.markers().value(0);
    QVERIFY(point);

    program.press(Qt::Key_Alt);
    program.altHover(at);
    program.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    program.mouse(QEvent::MouseMove, at + QPoint(10, 0), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    QVERIFY(program.scene()->hasDraggedItems());
    program.releaseKey(Qt::Key_Alt);
    QVERIFY(!program.scene()->hasDraggedItems());
    QCOMPARE(armColour(point), normalColour);
    QCOMPARE(copiedText(), QStringLiteral("10.0000 21.0000"));
    // The rest of the drag, without Alt, leaves the point where it is.
    program.mouse(QEvent::MouseMove, at + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    program.mouse(QEvent::MouseButtonRelease, at + QPoint(30, 0), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(std::abs(point->getGeoPosition().y() - 21.0) < 1e-9);

    QCOMPARE(program.plainDrag(at, at + QPoint(-40, 0)), 40);
    QCOMPARE(program.markers().size(), 1);
}

void tst_PointEditorHandler::followedPointDeletedOnShiftRelease()
{
    // In the normal mode a plain click on a point makes the view follow it; the release of
    // Shift then deletes the point, and the scene no longer follows anything.
    Program program;
    QVERIFY(program.start(QDir(dir_.path()), closedPort_, 4));
    program.press(Qt::Key_Shift);
    const QPoint at = program.pixelOf({10.0, 20.0});
    program.shiftClick(at);
    PickedPoint* point = program.markers().value(0);
    QVERIFY(point);
    program.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    program.mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCOMPARE(program.scene()->getSelectedItem(), static_cast<QGraphicsItem*>(point));
    program.releaseKey(Qt::Key_Shift);
    QVERIFY(program.markers().isEmpty());
    QCOMPARE(program.scene()->getSelectedItem(), nullptr);
    // The next frame follows nothing.
    program.viewport->repaint();
    QCOMPARE(program.window.controller()->getSelectedObjectName(), QString());
}

QTEST_MAIN(tst_PointEditorHandler)
#include "tst_PointEditorHandler.moc"
