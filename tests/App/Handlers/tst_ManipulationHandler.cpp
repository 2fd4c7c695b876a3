/*
 * Checks the defaults of the handler base class, then handlers working inside a real view.
 * defaults() looks at a minimal subclass before and after init(); declaredHandlersInAView() sends
 * events to a view that has a scene, an overlay text and an updater, and checks the signals and
 * the mode that follow.
 */
#include "App/Handlers/ManipulationHandler.h"
#include "App/Handlers/MeasuresHandler.h"
#include "App/Handlers/PointEditorHandler.h"
#include "App/WorldView.h"

#include "Carto/Updater.h"
#include "Geometry/EquirectangularProjection.h"
#include "Graphics/WorldScene.h"

#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace Orbiscan;

namespace {

// Overrides nothing but the two operations every handler must have.
class BareHandler : public App::ManipulationHandler
{
public:
    void setActive(bool /*active*/) override {}
    Geometry::SceneCoord getLastPickedPoint() override { return Geometry::SceneCoord(0.0, 0.0); }

    // Read from inside the subclass what init() has stored in the base class.
    QGraphicsView* view() const { return view_; }
    Carto::Updater* updater() const { return updater_; }
};

} // namespace

class tst_ManipulationHandler : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void declaredHandlersInAView();
};

void tst_ManipulationHandler::defaults()
{
    BareHandler handler;
    QCOMPARE(handler.parent(), nullptr);
    QCOMPARE(handler.view(), nullptr);
    QCOMPARE(handler.updater(), nullptr);

    QGraphicsView view;
    Carto::Updater updater(Carto::SurfaceMode);
    handler.init(&view, &updater);
    QCOMPARE(handler.view(), &view);
    QCOMPARE(handler.updater(), &updater);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QMouseEvent mouse(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The base class answers false to every event and has nothing to cancel, so a subclass need
    // override only what it uses.
    QVERIFY(!handler.onKeyPressEvent(&key));
    QVERIFY(!handler.onKeyReleaseEvent(&key));
    QVERIFY(!handler.onMousePressEvent(&mouse));
    QVERIFY(!handler.onMouseMoveEvent(&mouse));
    QVERIFY(!handler.onMouseReleaseEvent(&mouse));
    QCOMPARE(handler.getCursorShape(), Qt::ArrowCursor);
    QVERIFY(!handler.cancelCurrentAction());
}

void tst_ManipulationHandler::declaredHandlersInAView()
{
    // The view's own handlers, as the controller sets them up: a measure mode, then Escape
    // with nothing to cancel goes straight to the normal mode.
    Geometry::EquirectangularProjection projection;
    // Projection, scene and updater are declared before the view, so the view is destroyed first
    // and never outlives what it points to.
    Graphics::WorldScene scene(&projection);
    Carto::Updater updater(Carto::SurfaceMode);
    App::WorldView view;
    view.setScene(&scene);
    view.createOverlayText();
    view.setUpdater(&updater);
    view.setManipulationMode(App::SingleMeasureMode);
    // Attached after the mode change, so the spy counts only what the move causes.
    QSignalSpy picked(&view, &App::WorldView::sigPickedCoordinates);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QCOMPARE(picked.count(), 1);
    // The third argument of the signal is false for a move without a click.
    QCOMPARE(picked.at(0).at(2).toBool(), false);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Keys go to the view itself, mouse events to its viewport, as Qt delivers them.
    QApplication::sendEvent(&view, &escape);
    QCOMPARE(view.manipulationMode(), App::NormalMode);

    // The point editor has no meta-object of its own; the measures handler has.
    App::PointEditorHandler editor;
    App::MeasuresHandler measures;
    QCOMPARE(QString::fromLatin1(editor.metaObject()->className()),
             QStringLiteral("Orbiscan::App::ManipulationHandler"));
    QCOMPARE(QString::fromLatin1(measures.metaObject()->className()), QStringLiteral("Orbiscan::App::MeasuresHandler"));
}

// The .moc include below is needed because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(tst_ManipulationHandler)
#include "tst_ManipulationHandler.moc"
