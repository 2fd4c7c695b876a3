#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QVector>

class QGraphicsItem;
class QGraphicsScene;
class QGraphicsView;

namespace Orbiscan {
namespace Carto {

class Event;

/*!
 * Which items of a scene overlap an event icon on screen, for the stacks of event icons: the
 * answer the scene's own query gives through the view's transform (every visible item whose
 * bounding rectangle meets the icon's rectangle and whose shape, placed on screen, overlaps the
 * icon's, topmost first), found through a grid of screen cells. The scene's query visits every
 * item that ignores transformations, so asking it once per icon costs the square of the icons;
 * the grid is filled from one such query and then answers each icon from the few cells it covers.
 *
 * Life of the index: one per scene, a child of the scene, made at the first question. It is
 * filled at the first question after it was emptied, and emptied when the view starts a paint,
 * when the view or its transform differ from those it was filled for, when an event icon moves,
 * shows, hides, changes its stacking or leaves the scene, and when control returns to the event
 * loop. So it never holds an item longer than one paint or one turn of the event loop.
 *
 * Items that clip their children are not expected in the scene (none of the map's do): the
 * children of such an item are answered as if it did not clip them.
 */
class EventStackIndex : public QObject
{
    Q_OBJECT

public:
    //! The index of \a scene, made at the first call.
    static EventStackIndex* of(QGraphicsScene* scene);
    //! Empties the index of \a scene, if the scene has one; null does nothing.
    static void invalidate(QGraphicsScene* scene);

    /*!
     * The items whose shapes overlap \a event's on screen in \a view, topmost first, \a event
     * left out: what the event's collision query through the scene gives.
     */
    QList<QGraphicsItem*> colliding(const Event* event, QGraphicsView* view);
    //! Empties the index: the next question fills it again.
    void invalidate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EventStackIndex(QGraphicsScene* scene);

    struct Entry
    {
        QGraphicsItem* item = nullptr;
        QRectF onScreen; //!< the bounding rectangle on screen, for the cells
        bool untransformable = false;
        bool shapeKnown = false;
        QPainterPath shape; //!< the shape on screen, made at the first exact test
        quint64 asked = 0;  //!< the last question that looked at it
    };

    void fill(QGraphicsView* view);
    //! The scene's own bounding-rectangle test for \a entry against \a sceneRect.
    bool meets(const Entry& entry, const QRectF& sceneRect) const;
    const QPainterPath& shapeOnScreen(Entry& entry) const;
    void watch(QGraphicsView* view);

    QGraphicsScene* scene_;
    QPointer<QGraphicsView> view_;
    QPointer<QObject> watched_;
    QTransform viewport_;
    bool filled_ = false;
    bool resetPending_ = false;
    quint64 questions_ = 0;
    //! Every item the scene's query keeps, topmost first.
    QVector<Entry> entries_;
    //! Cell (x, y packed) to the entries whose rectangle covers it, topmost first.
    QHash<quint64, QVector<int>> cells_;
    //! Entries too large for the cells (the map's curves, grids), topmost first.
    QVector<int> wide_;
};

} // namespace Carto
} // namespace Orbiscan
