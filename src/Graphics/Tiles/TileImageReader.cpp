#include "Graphics/Tiles/TileImageReader.h"

#include <QImageReader>

namespace Orbiscan {
namespace Graphics {

QString TileImageReader::refusal(QImageReader& reader, int largestSide)
{
    // Asked first: the framework forgets the format once the size has been read.
    const QByteArray format = reader.format();
    // An icon's header gives its entry's size, up to 256 px, not that of the picture the entry
    // holds, which may be a PNG of any size.
    if (format == "ico" || format == "cur")
        return QStringLiteral("it is an icon, whose header does not give the size of its picture");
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
