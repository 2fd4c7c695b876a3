#pragma once

#include "App/Handlers/ManipulationHandler.h"

namespace Orbiscan {
namespace App {

/*!
 * The handler of the normal and the edit mode: points created, moved and copied to the
 * clipboard. For now it has the base's behaviour: it consumes no event, keeps no point (its
 * last picked point is (0, 0)) and its activation changes nothing.
 *
 * It has no meta-object of its own: its class name, signal and translation context are the
 * base's.
 */
class PointEditorHandler : public ManipulationHandler
{
public:
    PointEditorHandler();
    ~PointEditorHandler() override;

    void setActive(bool active) override;
    Geometry::SceneCoord getLastPickedPoint() override;
};

} // namespace App
} // namespace Orbiscan
