#pragma once

#include "App/Handlers/ManipulationHandler.h"
#include "App/ManipulationMode.h"

#include <QString>

class QGraphicsLineItem;

namespace Orbiscan {
namespace Graphics {
class Scene;
}
namespace App {

class PickedPoint;
class PickedPointManager;

/*!
 * The handler of the normal and the edit mode: Shift and a left click add a point at the
 * geographic position under the mouse, with a rubber band from the last point to the mouse while
 * Shift is held; every added point and the release of Shift copy all points to the clipboard
 * (one "lat lon" line each, and a "wux/plaintext" entry "polygon"). In the edit mode the points
 * stay, Alt highlights the one nearest to the mouse (within about 16 pixels) and Alt with the
 * left button moves it; in the normal mode they vanish when Shift is released.
 *
 * Life: created by the view; init once with the view and the updater, which creates the point
 * manager and the rubber band (the scene's from then on). Every deactivation deletes the points;
 * a point hovered or moved with Alt is first let go (out of the scene's dragged items), so that
 * the handler never refers to a deleted point and the view is free to pan again. A move lasts
 * from the Alt press over a hovered point to the mouse release (or the release of Alt).
 *
 * It has no meta-object of its own: its class name, signal and translation context are the
 * base's.
 */
class PointEditorHandler : public ManipulationHandler
{
public:
    PointEditorHandler();
    ~PointEditorHandler() override;

    //! The base's, then the point manager with its pens and the hidden rubber band in the view's scene.
    void init(QGraphicsView* view, Carto::Updater* updater) override;
    //! Deactivation deletes every point and hides the rubber band; activation does nothing.
    void setActive(bool active) override;
    bool onKeyPressEvent(QKeyEvent* event) override;
    bool onKeyReleaseEvent(QKeyEvent* event) override;
    bool onMouseMoveEvent(QMouseEvent* event) override;
    bool onMousePressEvent(QMouseEvent* event) override;
    bool onMouseReleaseEvent(QMouseEvent* event) override;
    //! The scene position of the newest point; (0, 0) without points.
    Geometry::SceneCoord getLastPickedPoint() override;

    //! One "x y" line per point, oldest first, with geographicPrecision decimals; empty without points.
    QString pickedPointsToText() const;
    /*!
     * Replaces the clipboard's content by the points' text and the entry "wux/plaintext" =
     * "polygon", and tells the status bar. Without points the clipboard keeps its content.
     * \throws MyException "Invalid QClipboard in pushPickedPointsToClipboard" without a clipboard
     */
    void pushPickedPointsToClipboard();

private:
    ManipulationMode mode() const;
    void setCursorShape(Qt::CursorShape shape);
    Graphics::Scene* worldScene() const;
    // Ends a move or hover of a point: out of the dragged items, no longer hovered.
    void releaseHoveredPoint();
    // Every point deleted, after the hovered one has been let go.
    void deleteAllPoints();

    PickedPoint* hoveredPoint_ = nullptr;
    bool dragging_ = false;
    PickedPointManager* manager_ = nullptr;
    QGraphicsLineItem* rubberBand_ = nullptr;
};

} // namespace App
} // namespace Orbiscan
