#pragma once

#include <QString>

class QImageReader;

namespace Orbiscan {
namespace Graphics {

/*!
 * Whether a tile's picture may be decoded, from what its header says, before any pixel is:
 * decoding allocates the picture at the size the header gives, and a file of a few bytes may
 * say 100,000 pixels a side. A header that gives no size (the framework's readers give none
 * for sizes past what they take, and then may still allocate them while decoding) is refused
 * as well, and so is an icon, whose header gives its entry's size and not its picture's.
 */
class TileImageReader
{
public:
    //! Why the reader's picture is not decoded, empty when it may be: an icon, no size, or a side past \a largestSide.
    static QString refusal(QImageReader& reader, int largestSide);
};

} // namespace Graphics
} // namespace Orbiscan
