#include "Geometry/ProcessValues.h"

namespace Orbiscan {

int geographicPrecision = 4;
int cartesianPrecision = 2;
QDir temporaryDirectory = QDir(QString());
App::MainWindow* mainWindowInstance = nullptr;

} // namespace Orbiscan
