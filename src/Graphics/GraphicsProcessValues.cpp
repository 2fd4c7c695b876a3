#include "Graphics/GraphicsProcessValues.h"

namespace Orbiscan {

QDir temporaryDirectory = QDir(QString());
QObject* mainWindowInstance = nullptr;

} // namespace Orbiscan
