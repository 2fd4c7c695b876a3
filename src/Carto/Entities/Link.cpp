/*
 * Draws the line and label between two entities for as long as a strategy reports them visible to
 * each other. setAnchors resolves the entities to projectable ends, init builds a hidden group
 * holding two line halves and the label, and updateGraphics asks the strategy at each pass whether
 * to redraw and show it. The halves and the label are children of the group, so showing or hiding
 * the group covers them all. The strategy and the ends must be in place before a pass can show
 * anything.
 */
#include "Carto/Entities/Link.h"

#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/LinkVisibilityStrategy.h"
#include "Geometry/Projectable.h"
#include "Geometry/ProjectableAnchor.h"
#include "Geometry/Projection.h"
#include "Geometry/Translation.h"
#include "Graphics/Scene.h"
#include "Graphics/TextItem.h"

#include <CommonEntity.h>
#include <CommonLineStyle.h>
#include <MyTime.h>

#include <QGraphicsItemGroup>
#include <QGraphicsLineItem>
#include <QPen>

namespace Orbiscan {
namespace Carto {

namespace {

const int groupZValue = 109;

} // namespace

Link::Link(CommonProject* project)
    : MessageHandler(QString())
    , Structure::Visualizers::Link(project)
    , textFormat_(QStringLiteral("El:${elevation}° Az:${azimuth}° (${distance} km)"))
{
}

Link::~Link() = default;

void Link::setStrategy(std::unique_ptr<Geometry::LinkVisibilityStrategy>& strategy)
{
    strategy_ = std::move(strategy);
}

void Link::setAnchors(Geometry::Projectable* reference)
{
    firstEnd_ = dynamic_cast<Geometry::Projectable*>(getFirstEntity());
    secondEnd_ = dynamic_cast<Geometry::Projectable*>(getSecondEntity());
    // Without a matching reference the ends stay as cast from the entities, and an entity that is
    // not projectable leaves a null end.
    if (!reference || (reference != firstEnd_ && reference != secondEnd_)) {
        return;
    }
    auto* translation = dynamic_cast<Geometry::Translation*>(reference->getTransform());
    if (!translation) {
        return;
    }
    anchor_.reset(new Geometry::ProjectableAnchor());
    // The offset is applied a second time on top of the same translation: a reference at (0, 0,
    // 7000) from its parent gets its anchor at (0, 0, 14000), in the same direction but away from
    // the root's own origin.
    anchor_->setPosition(translation->getOffset());
    anchor_->setParentTransform(translation);
    if (firstEnd_ == reference) {
        firstEnd_ = anchor_.get();
    }
    if (secondEnd_ == reference) {
        secondEnd_ = anchor_.get();
    }
}

void Link::init(Graphics::Scene* scene, Updater* updater)
{
    group_ = new QGraphicsItemGroup();
    group_->setZValue(groupZValue);
    firstHalf_ = new QGraphicsLineItem(group_);
    secondHalf_ = new QGraphicsLineItem(group_);
    const CommonLineStyle* style = getLineStyle();
    const QColor colour = style ? style->getColor() : QColor(Qt::white);
    QPen pen(colour);
    // A cosmetic pen keeps its width on screen whatever the zoom of the view.
    pen.setCosmetic(true);
    pen.setStyle(Qt::DashLine);
    firstHalf_->setPen(pen);
    secondHalf_->setPen(pen);
    label_ = new Graphics::TextItem(group_);
    label_->setColor(colour);
    // Hidden until a graphics pass finds the ends in sight of each other.
    group_->setVisible(false);
    scene->addItem(group_);
    updater->registerUpdatable(this);
}

UpdateTrigger Link::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int Link::getUpdateFlags(UpdatableMode) const
{
    return GraphicsPass;
}

void Link::updateGraphics(const MyTime& time)
{
    if (!enabled_ || !group_) {
        return;
    }
    // An end whose data give it no place has no line to it.
    const bool visible = strategy_ && firstEnd_ && secondEnd_ && firstEnd_->hasPlace() && secondEnd_->hasPlace() &&
                         strategy_->isVisible(time);
    if (visible) {
        // The line comes first because the label is placed from the geometry of the first half.
        updateLine();
        updateLabel(time);
    }
    group_->setVisible(visible);
}

void Link::updateLine()
{
    // Both halves are emptied first: an uncut line fills only the first, and the second would
    // otherwise keep its piece from an earlier pass.
    firstHalf_->setLine(QLineF());
    secondHalf_->setLine(QLineF());
    const QPointF a = firstEnd_->getScenePosition();
    const QPointF b = secondEnd_->getScenePosition();
    Geometry::SceneCoord edgeB;
    Geometry::SceneCoord edgeA;
    // The segment is cut from the second end towards the first, so the first half starts at the
    // second end and stops at the map's edge, and the second half resumes at the opposite edge.
    if (Geometry::currentProjection && Geometry::currentProjection->cutSegment(b, a, &edgeB, &edgeA, nullptr)) {
        firstHalf_->setLine(QLineF(b, edgeB));
        secondHalf_->setLine(QLineF(edgeA, a));
    } else {
        firstHalf_->setLine(QLineF(b, a));
    }
    const CommonLineStyle* style = getLineStyle();
    if (!style) {
        return;
    }
    QPen pen = firstHalf_->pen();
    // Both halves share one pen, so comparing the first is enough, and an unchanged style costs no
    // pen update. Editing a copy of the existing pen preserves its cosmetic flag.
    if (pen.color() != style->getColor() || pen.style() != style->getQtPenStyle() || pen.width() != style->getWidth()) {
        pen.setColor(style->getColor());
        pen.setStyle(style->getQtPenStyle());
        pen.setWidth(style->getWidth());
        firstHalf_->setPen(pen);
        secondHalf_->setPen(pen);
    }
}

void Link::updateLabel(const MyTime& time)
{
    label_->setText(strategy_->getLabel(time, textFormat_));
    const QLineF half = firstHalf_->line();
    // The middle of the half: from (0, 0) to (10, 4) the label goes to (5, 2).
    label_->setPos(half.p1() + (half.p2() - half.p1()) * 0.5);
}

void Link::setEnabled(bool enabled)
{
    if (enabled == enabled_) {
        return;
    }
    if (enabled) {
        // The flag is set before the call, since updateGraphics returns at once while it is false.
        // For the same reason the other branch hides the group itself: no later pass would.
        enabled_ = true;
        updateGraphics(MyTime());
    } else {
        if (group_) {
            group_->setVisible(false);
        }
        enabled_ = false;
    }
}

void Link::setTextVisible(bool visible)
{
    // Before init there is no label, and the request is dropped, not remembered.
    if (label_) {
        label_->setVisible(visible);
    }
}

void Link::setTextFont(const QFont& font)
{
    if (label_) {
        label_->setFont(font);
    }
}

void Link::setTextFormat(const QString& format)
{
    textFormat_ = format;
}

} // namespace Carto
} // namespace Orbiscan
