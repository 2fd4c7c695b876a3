#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QtGlobal>

namespace Orbiscan {
namespace Fuzz {

class FuzzRandom;

/*!
 * The bytes of tiles, good and hostile, for the harness's tile server and its damaged
 * pyramids. Huge pictures are made without ever holding their pixels: a PNG's rows are streamed
 * through zlib, so that a 16,000-pixel square one is some 750 kB. Those that take a while to
 * make are made once per process.
 */
class HostileImages
{
public:
    //! A good tile: a picture of width x height in \a format ("png", "jpg", "bmp"...) in one colour with a frame.
    static QByteArray picture(int width, int height, const QColor& colour, const char* format = "png");
    //! A decodable PNG of width x height black pixels: 8-bit RGB when \a colour, 1-bit grey otherwise.
    static QByteArray blankPng(quint32 width, quint32 height, bool colour);
    //! A small PNG whose header says width x height, with a valid checksum: its pixel data ends far too soon.
    static QByteArray declaringPng(quint32 width, quint32 height);
    //! A small picture of \a format (jpg, gif, bmp, ppm, xpm, ico) whose header says width x height.
    static QByteArray declaring(const QByteArray& format, quint32 width, quint32 height);
    //! \a bytes cut at a random place.
    static QByteArray truncated(const QByteArray& bytes, FuzzRandom& random);
    //! \a size random bytes.
    static QByteArray garbage(FuzzRandom& random, int size);
    //! \a inflatedBytes zero bytes compressed: a gzip member when \a gzip, a zlib stream otherwise.
    static QByteArray compressedZeros(qint64 inflatedBytes, bool gzip);
    //! \a bytes compressed as one gzip member or one zlib stream.
    static QByteArray compressed(const QByteArray& bytes, bool gzip);

    /*!
     * A tile that is not what a tile of \a tileSize pixels should be: empty, garbage, cut, of
     * absurd declared sizes in every format the program reads, tiny, huge, of another size or
     * format, or a page of text. \a label names what it is.
     */
    static QByteArray hostile(FuzzRandom& random, int tileSize, QString* label);
};

} // namespace Fuzz
} // namespace Orbiscan
