/*
 * Defines the shared graphics values once and gives them their starting settings.
 */
#include "Graphics/GraphicsProcessValues.h"

namespace Orbiscan {

QDir temporaryDirectory = QDir(QString());
QObject* mainWindowInstance = nullptr;
int sensorCoverageSignificantThreshold = 5;
int sensorCoverageMergingThreshold = 90;

} // namespace Orbiscan
