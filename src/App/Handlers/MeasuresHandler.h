#pragma once

#include "App/Handlers/ManipulationHandler.h"

namespace Orbiscan {
namespace App {

/*!
 * The handler of the three measure modes: great-circle distances between picked points and
 * items. For now it has the base's behaviour: it consumes no event, keeps no marker (its last
 * picked point is (0, 0)), its activation changes nothing and there are no measures to clear.
 */
class MeasuresHandler : public ManipulationHandler
{
    Q_OBJECT

public:
    MeasuresHandler();
    ~MeasuresHandler() override;

    void setActive(bool active) override;
    Geometry::SceneCoord getLastPickedPoint() override;

    //! Removes every measure shown.
    void clearMeasures();
};

} // namespace App
} // namespace Orbiscan
