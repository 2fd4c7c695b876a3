#pragma once

#include "Carto/Updatable.h"
#include "Geometry/ProjectableSet.h"

class CommonMaskObject;

namespace Orbiscan {
namespace Carto {

class MaskSwitches;

/*!
 * What the three kinds of masks share: their switches, how they become active and when they
 * are projected. A mask is drawn in the view's own coordinates (elevation and azimuth in the
 * zenith view): its values go straight to the current projection.
 *
 * Life: created by the factory, hung below its sensor's rotation, then init by the sensor. A
 * mask whose sensor does not hang below the scene reference stays inert (nothing read, drawn or
 * registered); otherwise it reads its file, builds its hidden items and registers for the
 * graphics pass (sensor and zenith views only). A file fault leaves init as an exception before
 * anything was built or registered.
 */
class MaskBase : public Updatable, public Geometry::ProjectableSet
{
public:
    ~MaskBase() override;

    //! Reads the file and builds the items when the sensor hangs below the scene reference.
    void init(Graphics::Scene* scene, Updater* updater) final;
    //! Stores the sensor's rotation; the values never go through it.
    void setParentTransform(Geometry::Transform* parent) override;
    UpdateTrigger getUpdateTrigger(UpdatableMode mode) const override;
    //! The graphics pass in the sensor and zenith views, no pass elsewhere.
    int getUpdateFlags(UpdatableMode mode) const override;
    //! Projects a shown mask; a hidden one waits until it is shown.
    void updateGraphics(const MyTime& time) override;

    /*!
     * Kind 0: the mask's own switch; 1: its labels (shown only while the sensor's label switch
     * is on too); the surfaces add 2 (outline) and 3 (fill). Other kinds change nothing.
     */
    void setVisibility(int kind, bool enabled);
    //! Kind 0: the mask's own switch; any other kind: isShown.
    bool getVisibility(int kind) const;
    //! The mask's own switch and, when its sensor has one, the sensor's all-masks switch.
    bool isShown() const;

protected:
    explicit MaskBase(CommonMaskObject* mask);

    virtual void loadFile() = 0;
    virtual void createGraphics(Graphics::Scene* scene) = 0;
    virtual void refreshGraphics() = 0;
    virtual void showItems(bool shown) = 0;
    virtual void showLabels(bool shown) = 0;
    //! The kinds beyond 0 and 1; the default ignores them.
    virtual void applyKind(int kind, bool enabled);
    //! Whether a shown mask is projected again at every switch change, pending or not.
    virtual bool refreshesWhenShown() const;

    //! The sensor-wide switches, or null when the sensor does not answer them.
    const MaskSwitches* sensorSwitches() const;
    CommonMaskObject* maskObject() const { return mask_; }

    bool refreshPending_ = true;
    bool visibleSwitch_ = false;
    bool labelsSwitch_ = false;

private:
    CommonMaskObject* mask_;
};

} // namespace Carto
} // namespace Orbiscan
