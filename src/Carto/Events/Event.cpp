/*
 * Draws an event as a pixel-sized icon on the map and keeps overlapping icons readable. The first
 * icon of a stack to be painted numbers the others in rebuildStack, and paint turns the numbers
 * into a column of labels. Hovering builds an AnimatedGroup, which sends the icons out through
 * startFanOut and back through returnHome. Both rely on the home position, so it must be set
 * before. Without a view, pixel offsets come out as zero and overlaps are taken from the scene.
 */
#include "Carto/Events/Event.h"

#include "Carto/Entities/Trackable.h"
#include "Carto/Events/AnimatedGroup.h"
#include "Carto/Events/EventStackIndex.h"
#include "Graphics/RasterHold.h"
#include "Graphics/ViewPainting.h"

#include <CommonEventDecoration.h>
#include <CommonEventType.h>
#include <CommonIcon.h>
#include <CommonLineStyle.h>
#include <CommonSatellite.h>
#include <IconProvider.h>

#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

namespace Orbiscan {
namespace Carto {

namespace {

// Icons that are fanned out lie above those at rest, so the spread ones are not covered by their
// neighbours.
const qreal restingZ = 111.0;
const qreal fannedOutZ = 115.0;

} // namespace

Event::Event(const MyTime& date, const QString& name, CommonEventType* type, CommonFileCcsds* file,
             const IconProvider* entity)
    : MessageHandler(QString())
    , CommonEvent(date, name, type, file, entity)
{
    // Without a type or a decoration the pixmap stays null: the bounding rectangle is then empty
    // and paint draws no icon.
    decoration_ = type ? type->getEntityDecoration(entity) : nullptr;
    if (decoration_) {
        pixmap_ = decoration_->getPixmap(QSize(-1, -1), nullptr, false);
        pixmapWidth_ = pixmap_.width();
        customIcon_ = decoration_->getCustomIcon(nullptr, false);
    }
    // Needs the pixmap and the custom icon, so it comes after both are loaded.
    updatePixmapOffset();
    setZValue(restingZ);
    setCursor(Qt::PointingHandCursor);
    setAcceptHoverEvents(true);
    setFlag(ItemIgnoresTransformations);
    // Moves must reach itemChange: the stacks of the icons are found from where they are.
    setFlag(ItemSendsGeometryChanges);

    updateToolTip();
    hide();
}

Event::~Event()
{
    if (animation_)
        animation_->stop();
    // Has to be done here: when the base class takes the item out of its scene, itemChange of this
    // class is no longer reached.
    EventStackIndex::invalidate(scene());
}

QVariant Event::itemChange(GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    case ItemPositionHasChanged:
    case ItemVisibleHasChanged:
    case ItemZValueHasChanged:
    case ItemSceneHasChanged:
    case ItemTransformHasChanged:
        EventStackIndex::invalidate(scene());
        break;
    // At this point scene() is still the old scene; ItemSceneHasChanged then covers the new one,
    // so a move between scenes invalidates both.
    case ItemSceneChange:
        EventStackIndex::invalidate(scene()); // the scene it leaves
        break;
    default:
        break;
    }
    return QGraphicsObject::itemChange(change, value);
}

// An event without an entity or named object gets an empty satellite name. The three texts go into
// one arg call, so a "%2" inside a name is not taken for a placeholder.
void Event::updateToolTip()
{
    const IconProvider* entity = getEntity();
    const CommonNamedObject* named = entity ? entity->getNamedObject() : nullptr;
    const QString satellite = named ? named->getShortName() : QString();
    // Names and descriptions come from data files: escaped, they cannot break the markup.
    setToolTip(QStringLiteral("<pre>Satellite   : <b>%1</b><br>Event       : <b><font "
                              "color=\"purple\">%2</font></b><br>Description : %3</pre>")
                   .arg(satellite.toHtmlEscaped(), getFullName().toHtmlEscaped(), getDesc().toHtmlEscaped()));
}

void Event::setView(QGraphicsView* view)
{
    view_ = view;
    const IconProvider* entity = getEntity();
    const CommonNamedObject* named = entity ? entity->getNamedObject() : nullptr;
    // The program's satellites are the library's satellites that can leave a track.
    const auto* satellite = dynamic_cast<const CommonSatellite*>(named);
    // The line colour is a lighter shade of the satellite's track colour; for an entity that is no
    // trackable satellite, or has no track, it stays as it was.
    if (satellite && dynamic_cast<const Trackable*>(satellite)) {
        if (const CommonLineStyle* track = satellite->getTrack())
            lineColor_ = track->getColor().lighter(150);
    }
}

void Event::setHomePosition(const QPointF& position)
{
    homePosition_ = position;
    setPos(position);
}

void Event::setTextVisible(bool visible)
{
    textVisible_ = visible;
}

void Event::updatePixmapOffset()
{
    const qreal w = pixmap_.width();
    const qreal h = pixmap_.height();
    // Codes 0 to 8 run row by row through a three by three grid: the column (code % 3) shifts left
    // by half widths, the row (code / 3) up by half heights. Code 5 with a 20 by 10 pixmap gives
    // (-20, -5). Without a custom icon the code is -1 and nothing is shifted.
    const int code = customIcon_ ? customIcon_->getAlignment() : -1;
    switch (code) {
    case 0:
        pixmapOffset_ = QPointF(0.0, 0.0);
        break;
    case 1:
        pixmapOffset_ = QPointF(-w * 0.5, 0.0);
        break;
    case 2:
        pixmapOffset_ = QPointF(-w, 0.0);
        break;
    case 3:
        pixmapOffset_ = QPointF(0.0, -h * 0.5);
        break;
    case 4:
        pixmapOffset_ = QPointF(-w * 0.5, -h * 0.5);
        break;
    case 5:
        pixmapOffset_ = QPointF(-w, -h * 0.5);
        break;
    case 6:
        pixmapOffset_ = QPointF(0.0, -h);
        break;
    case 7:
        pixmapOffset_ = QPointF(-w * 0.5, -h);
        break;
    case 8:
        pixmapOffset_ = QPointF(-w, -h);
        break;
    default:
        pixmapOffset_ = QPointF(0.0, 0.0);
        break;
    }
}

// The casts with qgraphicsitem_cast in rebuildStack and hoverEnterEvent recognise an event by this
// value.
int Event::type() const
{
    return Type;
}

QRectF Event::boundingRect() const
{
    const int w = pixmap_.width();
    const int h = pixmap_.height();
    return QRectF(-(w / 2), -(h / 2), w, h);
}

bool Event::collidesWithItem(const QGraphicsItem* other, Qt::ItemSelectionMode mode) const
{
    if (!view_ || !other)
        return QGraphicsObject::collidesWithItem(other, mode);
    // The icon ignores the view's zoom, so its extent in the scene varies with it; both shapes are
    // therefore compared in viewport pixels.
    const QTransform viewport = view_->viewportTransform();
    const QPainterPath mine = deviceTransform(viewport).map(shape());
    const QPainterPath theirs = other->deviceTransform(viewport).map(other->shape());
    return mine.intersects(theirs);
}

QList<QGraphicsItem*> Event::collidingOnScreen() const
{
    QList<QGraphicsItem*> result;
    QGraphicsScene* own = scene();
    if (!own)
        return result;
    // Asked as the event paints: the items that rasters draw are found where they are.
    const Graphics::ViewPainting::Aside aside;
    if (!view_) {
        for (QGraphicsItem* item : own->collidingItems(this, Qt::IntersectsItemBoundingRect))
            if (item->isVisible() && !Graphics::RasterHold::isHold(item))
                result.append(item);
        return result;
    }
    // Given the view's transform, the scene compares pixel-sized items on screen.
    return EventStackIndex::of(own)->colliding(this, view_);
}

// Gives the way from this icon to a scene point in the item's own coordinates, which are screen
// pixels. The point goes through the view into the viewport and from there back into the item; a
// transform without inverse gives a zero offset.
QPoint Event::pixelOffsetTo(const QPointF& scenePoint) const
{
    if (!view_)
        return QPoint();
    const QPointF inView = view_->viewportTransform().map(scenePoint);
    bool invertible = false;
    const QTransform fromDevice = deviceTransform(view_->viewportTransform()).inverted(&invertible);
    return invertible ? fromDevice.map(inView).toPoint() : QPoint();
}

QString Event::labelText() const
{
    if (stackIndex_ <= 4)
        return getName();
    if (stackIndex_ == 5)
        return QStringLiteral("(...)");
    return QString();
}

// Makes this icon the leader with index 0 and numbers the colliding items from 1. For an event,
// another item and an event, the two events get 1 and 3.
void Event::rebuildStack()
{
    const QList<QGraphicsItem*> colliding = collidingOnScreen();
    stackIndex_ = 0;
    canLead_ = false;
    labelShown_ = true;
    stackLeader_ = this;
    int k = 1;
    for (QGraphicsItem* item : colliding) {
        if (Event* other = qgraphicsitem_cast<Event*>(item)) {
            other->stackIndex_ = k;
            // The follower skips its own rebuild at its next paint, which would otherwise make it
            // the leader and overwrite the numbers; that paint then sets the flag again.
            other->canLead_ = false;
            other->labelShown_ = true;
            other->stackLeader_ = this;
        }
        ++k; // another kind of item takes a line of the column too
    }
}

void Event::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Only the whole part of the zoom counts: going from 2.3 to 2.9 does not trigger a rebuild,
    // going to 3.0 does.
    const int scale = view_ ? int(view_->transform().m11()) : 0;
    if (canLead_ && (scale != lastScale_ || fannedOut_ || positionChanged_ || textVisible_))
        rebuildStack();

    const QString text = labelText();
    // Index 5 still shows "(...)" as the end of the column; anything beyond shows no label.
    if (stackIndex_ > 5)
        labelShown_ = false;
    const QPoint home = pixelOffsetTo(homePosition_);

    if (labelShown_ && (fannedOut_ || textVisible_)) {
        const QFontMetrics metrics = painter->fontMetrics();
        const int textWidth = metrics.horizontalAdvance(text);
        const int textHeight = metrics.height();
        QPointF at;
        if (!fannedOut_) {
            const Event* leader = stackLeader_.data();
            const QPointF start = leader && leader != this ? QPointF(pixelOffsetTo(leader->pos())) : QPointF();
            // Labels line up to the right of the leader, one text height per index: with a pixmap
            // 20 wide, text 15 high and index 2, the label starts at (20, 30) from the leader's
            // position.
            at = start + QPointF(pixmapWidth_, qreal(textHeight) * stackIndex_);
        } else {
            if (home.x() > 0)
                at.setX(-textWidth);
            if (home.y() < 0)
                at.setY(textHeight);
            const qreal length = std::hypot(qreal(home.x()), qreal(home.y()));
            // Pushes the label one pixmap width away from home. With home at (30, 40) the length
            // is 50, and a width of 20 moves the label by (-12, -16). An icon still at home has
            // length 0 and must not be divided by it.
            if (length > 0.0)
                at -= QPointF(home) * (pixmapWidth_ / length);
        }
        painter->save();
        if (customIcon_)
            painter->setPen(customIcon_->getNiceColor());
        painter->drawText(QRectF(at, QSizeF(textWidth, textHeight)), text);
        painter->restore();
    }
    if (fannedOut_) {
        painter->save();
        painter->setPen(QPen(lineColor_));
        painter->drawLine(QPointF(0.0, 0.0), QPointF(home));
        painter->restore();
    }
    if (!pixmap_.isNull())
        painter->drawPixmap(pixmapOffset_, pixmap_);

    positionChanged_ = false;
    // Set at the end of each paint, so that whichever icon of the stack is painted first next time
    // can lead.
    canLead_ = true;
    lastScale_ = scale;
}

void Event::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    emit sigSetCurrentTimeTo(getDate());
}

void Event::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    QGraphicsScene* own = scene();
    if (!own)
        return;
    // The hovered icon goes first, because the group takes the centre of the circle from the first
    // living event.
    QList<Event*> fan{this};
    for (QGraphicsItem* item : collidingOnScreen())
        if (Event* other = qgraphicsitem_cast<Event*>(item))
            fan.append(other);
    auto* group = new AnimatedGroup(parentItem());
    group->setPos(pos());
    // With a parent the group is already in the scene; only a group without one has to be added.
    if (!group->scene())
        own->addItem(group);
    for (Event* event : fan)
        group->addEvent(event);
    group->fanOut();
}

void Event::startFanOut(int index, float angleStep, const QPointF& centre, float radius)
{
    // An icon still on its way keeps its running animation and target.
    if (animation_)
        return;
    fannedOut_ = true;
    setZValue(fannedOutZ);
    // The moving icons must not open fans of their own: the group's square keeps this one open.
    setAcceptHoverEvents(false);

    auto* animation = new QPropertyAnimation(this, "pos");
    animation->setDuration(250);
    animation->setStartValue(homePosition_);
    const float angle = float(index) * angleStep;
    // Rounds to the nearest pixel. With four icons and a radius of 40, index 1 stands at a quarter
    // turn, so at (0, 40), which is below the centre since y grows downwards on screen.
    const QPoint pixels(int(std::floor(radius * std::cos(angle) + 0.5f)),
                        int(std::floor(radius * std::sin(angle) + 0.5f)));
    // The offset is in pixels on screen, whatever the zoom.
    const QPointF offset = view_ ? view_->mapToScene(pixels) - view_->mapToScene(QPoint(0, 0)) : QPointF(pixels);
    animation->setEndValue(centre + offset);
    animation->setEasingCurve(QEasingCurve::OutBack);
    connect(animation, SIGNAL(finished()), this, SLOT(slotAnimationFinished()));
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Event::returnHome()
{
    if (animation_) {
        QPropertyAnimation* animation = animation_.data();
        // Cleared before the stop, so that nothing set off by it finds the animation still in
        // place.
        animation_ = nullptr;
        animation->stop();
    }
    setAcceptHoverEvents(true);
    setPos(homePosition_);
    fannedOut_ = false;
    // Makes the next paint rebuild the stack, since the icons overlap again once they are home.
    positionChanged_ = true;
    setZValue(restingZ);
}

void Event::slotAnimationFinished()
{
    if (animation_) {
        QPropertyAnimation* animation = animation_.data();
        // The animation is deleted only later, by the event loop; clearing the pointer now lets a
        // new fan start at once.
        animation_ = nullptr;
        animation->stop();
    }
}

} // namespace Carto
} // namespace Orbiscan
