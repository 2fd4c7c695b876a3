#pragma once

#include "Graphics/ItemType.h"

#include <CommonEvent.h>
#include <MyTime.h>

#include <QColor>
#include <QGraphicsObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>

class CommonEventDecoration;
class CommonEventType;
class CommonFileCcsds;
class CommonIcon;
class IconProvider;
class QGraphicsView;

namespace Orbiscan {
namespace Carto {

/*!
 * An event of a satellite's timeline and the icon that marks it on the satellite's track. The
 * icon ignores the view's transformations: its own coordinates are pixels, its position is in
 * scene units.
 *
 * Life of an icon: hidden after construction; placed and added to the scene by its event
 * manager, which shows and hides it as the track window moves; fanned out of its stack (z 115,
 * animated to its place on a circle, label and line to its home drawn, no hover of its own)
 * while an AnimatedGroup holds it; back home (z 111) when the pointer leaves the group. The
 * library owns the event: deleting it takes the icon out of the scene.
 *
 * Overlapping icons form stacks, rebuilt at paint time only when they can have changed (zoom,
 * fan-out, return home, labels on): the first icon of a stack that paints leads it and lists
 * the labels of the others in a column beside it.
 */
class Event : public QGraphicsObject, public CommonEvent
{
    Q_OBJECT

public:
    enum { Type = Graphics::EventType };

    Event(const MyTime& date, const QString& name, CommonEventType* type, CommonFileCcsds* file,
          const IconProvider* entity);
    ~Event() override;

    //! The view the map is shown in; also takes the line colour from the satellite's track.
    void setView(QGraphicsView* view);
    //! The event's place on the track, in scene units; moves the icon there.
    void setHomePosition(const QPointF& position);
    QPointF getHomePosition() const { return homePosition_; }
    //! Whether the satellite has a place at the event's date; the manager shows no event without one.
    bool isPlaced() const { return placed_; }
    void setPlaced(bool placed) { placed_ = placed; }
    //! Labels of resting icons on or off; seen at the next paint.
    void setTextVisible(bool visible);
    bool isTextVisible() const { return textVisible_; }
    /*!
     * Animates the icon to its place on the fan: \a radius pixels from \a centre (scene units)
     * at angle \a index x \a angleStep (radians, clockwise on screen). Nothing while an
     * animation runs.
     */
    void startFanOut(int index, float angleStep, const QPointF& centre, float radius);
    //! Puts the icon home at once, stopping its animation (the group's pointer left).
    void returnHome();
    /*!
     * Builds the tooltip from the satellite's name, the event's full name and description. The
     * library gives the description after construction, so the manager builds it again when it
     * takes the event.
     */
    void updateToolTip();
    //! Places the pixmap by the custom icon's alignment.
    void updatePixmapOffset();

    int getPixmapWidth() const { return pixmapWidth_; }
    QPointF getPixmapOffset() const { return pixmapOffset_; }
    QColor getLineColor() const { return lineColor_; }
    bool isFannedOut() const { return fannedOut_; }
    int getStackIndex() const { return stackIndex_; }
    Event* getStackLeader() const { return stackLeader_.data(); }
    bool isLabelShown() const { return labelShown_; }
    //! The label text of the icon's stack position: the name, "(...)" or nothing.
    QString labelText() const;
    /*!
     * The items whose shapes overlap this icon's on screen, topmost first (the scene's own
     * query misses icons at small zoom: it compares scene rectangles of pixel-sized items).
     * Answered by the scene's EventStackIndex, filled once for all the icons of a paint.
     */
    QList<QGraphicsItem*> collidingOnScreen() const;
    //! The running fan-out animation, or null.
    QPropertyAnimation* getAnimation() const { return animation_.data(); }

    int type() const override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    //! Whether the two items' shapes overlap on screen; the mode is not used.
    bool collidesWithItem(const QGraphicsItem* other, Qt::ItemSelectionMode mode) const override;

signals:
    void sigSetCurrentTimeTo(MyTime newTime);

protected slots:
    void slotAnimationFinished();

protected:
    //! Moves, visibility, stacking and scene changes empty the scene's EventStackIndex.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;

private:
    //! The pixel offset from the origin to \a scenePoint (through the view and the device transform).
    QPoint pixelOffsetTo(const QPointF& scenePoint) const;
    void rebuildStack();

    CommonEventDecoration* decoration_ = nullptr;
    QPointF homePosition_;
    QPixmap pixmap_;
    QPointF pixmapOffset_;
    CommonIcon* customIcon_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QPointer<QPropertyAnimation> animation_;
    bool fannedOut_ = false;
    bool positionChanged_ = false;
    int pixmapWidth_ = 0;
    bool textVisible_ = false;
    bool placed_ = true;
    QColor lineColor_;
    int stackIndex_ = 0;
    int lastScale_ = 0;
    bool canLead_ = true;
    bool labelShown_ = true;
    // The leader may be deleted by the library (its file unloaded) before this icon.
    QPointer<Event> stackLeader_;
};

} // namespace Carto
} // namespace Orbiscan
