/*
 * Handles what masks share: when they are built, when they are redrawn and how their switches
 * combine with those of their sensor. Loading, drawing and further visibility kinds are left to
 * hooks that init, updateGraphics and setVisibility call. A pass over a hidden mask does no
 * drawing but sets a pending flag, which setVisibility uses to catch up once the mask is shown.
 */
#include "Carto/Entities/MaskBase.h"

#include "Carto/Entities/MaskSwitches.h"
#include "Carto/UpdateFlags.h"
#include "Carto/Updater.h"
#include "Geometry/HasRootFrameAncestor.h"

#include <CommonMaskObject.h>
#include <CommonSensor.h>

namespace Orbiscan {
namespace Carto {

MaskBase::MaskBase(CommonMaskObject* mask)
    : mask_(mask)
{
}

MaskBase::~MaskBase() = default;

void MaskBase::init(Graphics::Scene* scene, Updater* updater)
{
    // A mask that fails either test gets no file, no items and no registration, so the updater
    // does not call it.
    if (!mask_->getSensor() || !Geometry::hasRootFrameAncestor(mask_)) {
        return;
    }
    loadFile();
    createGraphics(scene);
    updater->registerUpdatable(this);
}

void MaskBase::setParentTransform(Geometry::Transform* parent)
{
    parentTransform_ = parent;
}

UpdateTrigger MaskBase::getUpdateTrigger(UpdatableMode) const
{
    return TimeTrigger;
}

int MaskBase::getUpdateFlags(UpdatableMode mode) const
{
    return (mode == SensorMode || mode == ZenithMode) ? GraphicsPass : NoPass;
}

void MaskBase::updateGraphics(const MyTime&)
{
    if (isShown()) {
        refreshGraphics();
    } else {
        refreshPending_ = true;
    }
}

void MaskBase::setVisibility(int kind, bool enabled)
{
    switch (kind) {
    case 0:
        visibleSwitch_ = enabled;
        showItems(isShown());
        break;
    case 1: {
        labelsSwitch_ = enabled;
        bool labels = enabled;
        if (const MaskSwitches* sensor = sensorSwitches(); sensor && enabled) {
            // Switching labels on yields to the sensor's text switch; switching them off takes
            // effect regardless.
            labels = sensor->isMaskTextsVisible();
        }
        showLabels(labels);
        break;
    }
    default:
        applyKind(kind, enabled);
        break;
    }
    // Checked after every kind, because a change of any switch may be the moment a skipped redraw
    // becomes due.
    if (isShown() && (refreshPending_ || refreshesWhenShown())) {
        refreshGraphics();
    }
}

bool MaskBase::getVisibility(int kind) const
{
    return kind == 0 ? visibleSwitch_ : isShown();
}

bool MaskBase::isShown() const
{
    const MaskSwitches* sensor = sensorSwitches();
    // A sensor that does not offer MaskSwitches imposes no limit, and the mask's own switch
    // decides alone.
    return visibleSwitch_ && (!sensor || sensor->isMasksVisible());
}

void MaskBase::applyKind(int, bool)
{
}

bool MaskBase::refreshesWhenShown() const
{
    return false;
}

const MaskSwitches* MaskBase::sensorSwitches() const
{
    return dynamic_cast<const MaskSwitches*>(mask_->getSensor());
}

} // namespace Carto
} // namespace Orbiscan
