#include "Graphics/Tiles/TileImageReader.h"

#include <QImageReader>

namespace Orbiscan {
namespace Graphics {

QString TileImageReader::refusal(QImageReader& reader, int largestSide)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return QStringLiteral("its header gives no size");
    if (size.width() > largestSide || size.height() > largestSide)
        return QStringLiteral("it is %1 x %2 px, more than %3 px on a side")
            .arg(size.width())
            .arg(size.height())
            .arg(largestSide);
    return QString();
}

} // namespace Graphics
} // namespace Orbiscan
