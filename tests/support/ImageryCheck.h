#pragma once

// Checks of a map's imagery after a move of the projection centre, from two pictures of the map
// view: on a cylindrical map the second shows the first shifted by the move and wrapped round at
// the map's edges; on a turned polar map it shows the starting picture reprojected, every place
// where the turned projection now puts it. The expectation is built here from the projections'
// own formulas, pixel by pixel, not through the program's reprojection.

#include "Geometry/GeoCoord.h"
#include "Geometry/PolarProjection.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cmath>
#include <functional>

namespace ImageryCheck {

//! How far a picture is from its expectation: the mean difference of the channels (0 to 255)
//! over the pixels compared, and how many of them differ by more than 48 in a channel.
struct Difference
{
    double mean = 0.0;
    qint64 compared = 0;
    qint64 far = 0;
};

inline int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

/*!
 * Compares \a actual with what \a expected gives for a pixel (false: not compared there).
 */
inline Difference compare(const QImage& actual, const std::function<bool(int, int, QRgb*)>& expected)
{
    Difference result;
    double sum = 0.0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            QRgb want;
            if (!expected(x, y, &want))
                continue;
            const QRgb got = actual.pixel(x, y);
            sum += (std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                    std::abs(qBlue(got) - qBlue(want))) /
                   3.0;
            if (channelDifference(got, want) > 48)
                ++result.far;
            ++result.compared;
        }
    result.mean = result.compared > 0 ? sum / double(result.compared) : 0.0;
    return result;
}

/*!
 * The picture that \a expected gives, of \a size, transparent where nothing is compared: for a
 * look next to the actual one on failure, and for compareRegistered().
 */
inline QImage expectedImage(const QSize& size, const std::function<bool(int, int, QRgb*)>& expected)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            QRgb want = 0;
            image.setPixel(x, y, expected(x, y, &want) ? (want | 0xff000000u) : 0u);
        }
    return image;
}

/*!
 * Compares \a actual with the \a expected picture (expectedImage()) moved by whole pixels up
 * to \a radius in each direction, and gives the best match: for a screenshot whose placement
 * of the map is known only to a pixel or so. \a offset receives the move of the best match.
 */
inline Difference compareRegistered(const QImage& actual, const QImage& expected, int radius, QPoint* offset)
{
    Difference best;
    best.mean = 1e9;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const Difference d = compare(actual, [&](int x, int y, QRgb* want) {
                if (!expected.valid(x - dx, y - dy))
                    return false;
                *want = expected.pixel(x - dx, y - dy);
                return qAlpha(*want) != 0;
            });
            if (d.compared > 0 && d.mean < best.mean) {
                best = d;
                if (offset)
                    *offset = QPoint(dx, dy);
            }
        }
    return best;
}

/*!
 * The pixel of \a before that a cylindrical map shows at (x, y) once its picture has moved
 * \a shift pixels to the right: the map spans the pixel columns [left, left + width) and wraps
 * round there. False outside the map.
 */
inline bool shiftedPixel(const QImage& before, int x, int y, double shift, double left, double width, QRgb* pixel)
{
    if (x + 0.5 < left || x + 0.5 > left + width)
        return false;
    double from = std::fmod(x + 0.5 - left - shift, width);
    if (from < 0.0)
        from += width;
    const int source = int(std::floor(left + from));
    if (!before.valid(source, y))
        return false;
    *pixel = before.pixel(source, y);
    return true;
}

/*!
 * What a polar map turned to \a turned shows at the scene point \a scene when its starting
 * picture is \a texture (covering the 2 x 1 scene): the texel where the starting map puts the
 * place that the turned map shows there. False off the discs, within \a rimMargin scene units of
 * a rim of the turned map or of the picture, where pixels blend the disc with the background.
 */
inline bool turnedPolarPixel(const QImage& texture, const Orbiscan::Geometry::PolarProjection& turned,
                             const QPointF& scene, double rimMargin, QRgb* pixel)
{
    auto rimDistance = [](const QPointF& p) {
        return 0.5 - std::hypot(p.x() - (p.x() < 1.0 ? 0.5 : 1.5), p.y() - 0.5);
    };
    if (scene.x() < 0.0 || scene.x() > 2.0 || scene.y() < 0.0 || scene.y() > 1.0 || rimDistance(scene) < rimMargin)
        return false;
    static const Orbiscan::Geometry::PolarProjection start;
    const QPointF from = start.project(turned.unproject(scene));
    if (rimDistance(from) < rimMargin)
        return false;
    const int x = int(from.x() / 2.0 * texture.width()), y = int(from.y() * texture.height());
    if (!texture.valid(x, y))
        return false;
    *pixel = texture.pixel(x, y);
    return true;
}

/*!
 * Pixels inside the discs of a polar map's picture (at least \a margin pixels within the rims)
 * that are pure black, the colour of the discs' background: places the imagery left undrawn.
 * \a toImage maps scene points to the picture's pixels.
 */
inline int blackInsideDiscs(const QImage& image, const QTransform& toImage, double margin)
{
    const QTransform toScene = toImage.inverted();
    const double radius = 0.5 * toImage.m11();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QPointF scene = toScene.map(QPointF(x + 0.5, y + 0.5));
            const double cx = scene.x() < 1.0 ? 0.5 : 1.5;
            if (std::hypot(scene.x() - cx, scene.y() - 0.5) * toImage.m11() > radius - margin)
                continue;
            if ((image.pixel(x, y) & 0xffffff) == 0)
                ++count;
        }
    return count;
}

} // namespace ImageryCheck
