#pragma once

class CommonSensorStation;

namespace Orbiscan {
namespace Carto {

/*!
 * What a ground station asks of its further sensors before their init: to take over the
 * contour settings of the station's main sensor, so that all sensors of a station draw their
 * contours alike.
 */
class StationSensorSettings
{
public:
    virtual ~StationSensorSettings();

    //! Takes the contour settings (altitude mode, fixed altitude, linked satellites) of \a main.
    virtual void copyContourSettingsFrom(const CommonSensorStation& main) = 0;
};

} // namespace Carto
} // namespace Orbiscan
