#pragma once

#include "Carto/Updatable.h"

#include <Link.h>

#include <QString>

#include <memory>

class QFont;
class QGraphicsItemGroup;
class QGraphicsLineItem;

namespace Orbiscan {
namespace Geometry {
class LinkVisibilityStrategy;
class Projectable;
class ProjectableAnchor;
} // namespace Geometry
namespace Graphics {
class TextItem;
}
namespace Carto {

/*!
 * A dashed line between two entities with a label, shown while its strategy says the ends see
 * each other. A line that crosses a seam of the map is drawn in two halves, each ending at the
 * map's edge; the label sits at the middle of the half on the second end's side.
 *
 * Life: created by the factory (visualizer type 0) or by the project for a station; then the
 * text format, setStrategy, setAnchors (the scene reference) and init, in that order. A link
 * without a strategy, or with an end that is not projectable, stays hidden. It deletes its
 * strategy and anchor; its items belong to the scene.
 */
class Link : public Structure::Visualizers::Link, public Updatable
{
public:
    explicit Link(CommonProject* project);
    ~Link() override;

    //! Takes sole ownership of \a strategy (the caller's pointer is emptied); the old one is deleted.
    void setStrategy(std::unique_ptr<Geometry::LinkVisibilityStrategy>& strategy);
    /*!
     * The two ends from the entities; an end that is \a reference (the root of the tree,
     * without a direction of its own) is replaced by an anchor as far beyond it as it lies from
     * its parent frame's origin.
     */
    void setAnchors(Geometry::Projectable* reference);
    void init(Graphics::Scene* scene, Updater* updater) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    int getUpdateFlags(UpdatableMode mode) const override;
    void updateGraphics(const MyTime& time) override;

    //! Enabling brings the link up to date at once; disabling hides it.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setTextVisible(bool visible);
    void setTextFont(const QFont& font);
    //! Used from the next label update on.
    void setTextFormat(const QString& format);
    QString getTextFormat() const { return textFormat_; }

    Geometry::Projectable* getFirstEnd() const { return firstEnd_; }
    Geometry::Projectable* getSecondEnd() const { return secondEnd_; }
    QGraphicsItemGroup* getGroup() const { return group_; }
    QGraphicsLineItem* getFirstHalf() const { return firstHalf_; }
    QGraphicsLineItem* getSecondHalf() const { return secondHalf_; }
    Graphics::TextItem* getLabel() const { return label_; }

private:
    void updateLine();
    void updateLabel(const MyTime& time);

    bool enabled_ = true;
    std::unique_ptr<Geometry::LinkVisibilityStrategy> strategy_;
    std::unique_ptr<Geometry::ProjectableAnchor> anchor_;
    Geometry::Projectable* firstEnd_ = nullptr;
    Geometry::Projectable* secondEnd_ = nullptr;
    Graphics::TextItem* label_ = nullptr;
    QString textFormat_;
    QGraphicsLineItem* firstHalf_ = nullptr;
    QGraphicsLineItem* secondHalf_ = nullptr;
    QGraphicsItemGroup* group_ = nullptr;
};

} // namespace Carto
} // namespace Orbiscan
