#pragma once

#include "App/Handlers/ManipulationHandler.h"
#include "App/ManipulationMode.h"

#include <QList>
#include <QPoint>

#include <memory>

class QGraphicsItem;

namespace Orbiscan {
namespace Graphics {
class ItemLifeGuard;
class OrthodromicLine;
} // namespace Graphics
namespace App {

class MeasuresMenu;
class PickedPoint;
class PickedPointManager;

/*!
 * The handler of the three measure modes: great-circle segments between picked points and map
 * items (icons, paths, surfaces; events can be picked but measure nothing), labelled with their
 * length in kilometres. Single: one segment per measure. Chained: every pick ends a segment and
 * starts the next. Central: every pick after the first measures from the first.
 *
 * Life of a measure: no first pick; a pick (a point gets a red marker, an item none) becomes
 * the first pick, and a provisional segment follows the mouse from it; each further pick adds a
 * finished segment and moves the first pick as the mode says; Escape or a deactivation drops
 * the first pick and the provisional segment. Finished segments and markers stay on the map,
 * also outside the measure modes, until clearMeasures or the handler's end.
 *
 * The first pick as a point is kept as a scene point with (0, 0) meaning none, so a pick at
 * the scene point (0, 0) itself does not start a measure.
 *
 * Map items belong to the mission model, which may delete them while they are referenced here
 * (an event file unloaded by the broker, even during the candidate menu's nested event loop):
 * each referenced item is watched, a first item that goes is dropped as a cancel would drop
 * it, and the menu entry of an item that went does nothing.
 */
class MeasuresHandler : public ManipulationHandler
{
    Q_OBJECT

public:
    MeasuresHandler();
    ~MeasuresHandler() override;

    //! The base's, then the red markers' manager.
    void init(QGraphicsView* view, Carto::Updater* updater) override;
    //! Cross cursor when active, arrow otherwise; the measure in progress is dropped either way.
    void setActive(bool active) override;
    //! Draws the provisional segment from the first pick; false.
    bool onMouseMoveEvent(QMouseEvent* event) override;
    //! False: a press never stops the view.
    bool onMousePressEvent(QMouseEvent* event) override;
    //! Picks a point or an item; true for the left button.
    bool onMouseReleaseEvent(QMouseEvent* event) override;
    Qt::CursorShape getCursorShape() override;
    //! Drops the first pick (and, in single mode, its marker); false when there is none.
    bool cancelCurrentAction() override;
    //! The scene position of the last marker, or (0, 0).
    Geometry::SceneCoord getLastPickedPoint() override;

    //! Removes every finished segment and marker; the first pick stays.
    void clearMeasures();
    //! Highlights (or not) a candidate: surfaces, paths and icons; a warning for anything else.
    void highlight(QGraphicsItem* item, bool highlighted) const;

    //! The finished segments, in the order made.
    const QList<Graphics::OrthodromicLine*>& measures() const { return measures_; }
    //! The provisional segment; null when none is drawn.
    Graphics::OrthodromicLine* currentLine() const { return currentLine_; }
    //! The markers; null before init.
    PickedPointManager* manager() const { return manager_; }

    /*!
     * The mouse point m moved onto the nearest horizontal, vertical or 45-degree direction from
     * the start s, in scene units.
     */
    static Geometry::SceneCoord snapPoint(const Geometry::SceneCoord& start, const Geometry::SceneCoord& mouse);

protected:
    //! Runs the candidate menu modally at a screen position; tests replace it.
    virtual void runMenu(MeasuresMenu* menu, const QPoint& screenPosition);

private slots:
    void slotOnUserClickedItemFromMenu();
    void slotOnItemFromMenuIsHovered();
    void slotMenuLeft();
    void slotMenuClosed();

private:
    Graphics::OrthodromicLine* createLine(const Geometry::SceneCoord& a, const Geometry::SceneCoord& b);
    void createSegment(const Geometry::SceneCoord& a, const Geometry::SceneCoord& b);
    void removeCurrentLine();
    void advanceFirstPick(const Geometry::SceneCoord& point, QGraphicsItem* item);
    void pickPoint(const Geometry::SceneCoord& point);
    void pickItem(QGraphicsItem* item, const Geometry::SceneCoord& clicked);
    void cancelMeasure();
    bool hasFirstPoint() const;
    bool hasFirstPick() const;
    ManipulationMode currentMode() const;
    // The first item and the hovered item, each with the guard that forgets it when it dies.
    void setFirstItem(QGraphicsItem* item);
    void setHoveredItem(QGraphicsItem* item);
    //! Builds and runs the candidate menu; false for a candidate that is not what its type says.
    bool runCandidateMenu(const QList<QGraphicsItem*>& candidates, const QPoint& screenPosition);

    PickedPointManager* manager_ = nullptr;
    Geometry::SceneCoord firstPoint_ = Geometry::SceneCoord(0.0, 0.0);
    // The marker of the pick that is firstPoint_; read only while firstPoint_ is set.
    PickedPoint* firstMarker_ = nullptr;
    QGraphicsItem* firstItem_ = nullptr;
    std::unique_ptr<Graphics::ItemLifeGuard> firstItemGuard_;
    QGraphicsItem* hoveredItem_ = nullptr;
    std::unique_ptr<Graphics::ItemLifeGuard> hoveredItemGuard_;
    QList<Graphics::OrthodromicLine*> measures_;
    Graphics::OrthodromicLine* currentLine_ = nullptr;
    // The unsnapped scene point of the Shift release that opened the candidate menu: a menu
    // choice of the first item is a point pick there, as a direct click would be.
    Geometry::SceneCoord menuReleasePoint_ = Geometry::SceneCoord(0.0, 0.0);
};

} // namespace App
} // namespace Orbiscan
