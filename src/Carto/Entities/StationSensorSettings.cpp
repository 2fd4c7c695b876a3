#include "Carto/Entities/StationSensorSettings.h"

namespace Orbiscan {
namespace Carto {

StationSensorSettings::~StationSensorSettings() = default;

} // namespace Carto
} // namespace Orbiscan
