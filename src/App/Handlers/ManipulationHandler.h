#pragma once

#include "Geometry/SceneCoord.h"

#include <QObject>
#include <QString>

class QGraphicsView;
class QKeyEvent;
class QMouseEvent;

namespace Orbiscan {
namespace Carto {
class Updater;
}
namespace App {

/*!
 * What the map view hands its key and mouse events to, one handler per family of modes.
 *
 * Life: created by the view without view or updater; init once, when the controller gives the
 * view its updater (from then on the handler may put items into the view's scene); then any
 * number of setActive(false) / setActive(true) as the mode changes, the view routing events
 * only to the active one. The view deletes its handlers, at the latest when it is destroyed.
 * A handler owns neither the view nor the updater.
 *
 * The answers of the event operations: true from a press keeps it from the framework's view
 * (and the scene); true from a key press keeps the view from its own keys (Escape, Space,
 * Control); true from a key release keeps Control's release from ending a centre drag. The
 * answers of move and release are not used.
 */
class ManipulationHandler : public QObject
{
    Q_OBJECT

public:
    ManipulationHandler();
    ~ManipulationHandler() override;

    //! Stores the view and the updater.
    virtual void init(QGraphicsView* view, Carto::Updater* updater);
    virtual void setActive(bool active) = 0;
    virtual bool onKeyPressEvent(QKeyEvent* event);
    virtual bool onKeyReleaseEvent(QKeyEvent* event);
    virtual bool onMouseMoveEvent(QMouseEvent* event);
    virtual bool onMousePressEvent(QMouseEvent* event);
    virtual bool onMouseReleaseEvent(QMouseEvent* event);
    //! The cursor the view shows after a release; the arrow unless overridden.
    virtual Qt::CursorShape getCursorShape();
    //! Drops what the handler is in the middle of; true when there was something.
    virtual bool cancelCurrentAction();
    //! The scene point last picked; (0, 0) stands for none.
    virtual Geometry::SceneCoord getLastPickedPoint() = 0;

signals:
    //! A text for the status bar, shown for timeout seconds.
    void sigStatusBar(QString message, int timeout);

protected:
    QGraphicsView* view_ = nullptr;
    Carto::Updater* updater_ = nullptr;
};

} // namespace App
} // namespace Orbiscan
