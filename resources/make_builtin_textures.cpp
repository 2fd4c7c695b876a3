// Build helper: makes the built-in Earth textures from the level-2 mosaic of the Natural Earth
// II pyramid (8 x 4 tiles of 256 px, equirectangular), one picture per projection, each over
// the whole scene rectangle of its projection at its starting parameters. Every output pixel
// is unprojected with the program's own projection and the mosaic sampled there, so the
// pictures match what the map draws over them.
//
// usage: make_builtin_textures LEVEL2_DIR OUTPUT_DIR

#include "Geometry/EquirectangularProjection.h"
#include "Geometry/MercatorProjection.h"
#include "Geometry/PolarProjection.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cmath>
#include <functional>

using namespace Orbiscan::Geometry;

namespace {

QImage mosaic(const QString& dir)
{
    QImage image(2048, 1024, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int x = 0; x < 8; ++x) {
        for (int row = 0; row < 4; ++row) {
            const QImage tile(QStringLiteral("%1/tx_%2_%3.jpg").arg(dir).arg(x).arg(row));
            if (tile.isNull())
                return QImage();
            painter.drawImage(QRect(x * 256, row * 256, 256, 256), tile);
        }
    }
    return image;
}

// Bilinear sample of the equirectangular mosaic at a geographic point, wrapping in longitude.
QRgb sample(const QImage& source, double lat, double lon)
{
    const double fx = std::fmod(std::fmod((lon + 180.0) / 360.0, 1.0) + 1.0, 1.0) * source.width() - 0.5;
    const double fy = qBound(0.0, (90.0 - lat) / 180.0 * source.height() - 0.5, source.height() - 1.0);
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    auto at = [&source](int x, int y) {
        x = (x % source.width() + source.width()) % source.width();
        y = qBound(0, y, source.height() - 1);
        return source.pixel(x, y);
    };
    const QRgb a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    auto mix = [&](int (*channel)(QRgb)) {
        const double top = channel(a) * (1 - tx) + channel(b) * tx;
        const double bottom = channel(c) * (1 - tx) + channel(d) * tx;
        return int(std::lround(top * (1 - ty) + bottom * ty));
    };
    return qRgba(mix(qRed), mix(qGreen), mix(qBlue), 255);
}

bool make(const QImage& source, const Projection& projection, const QSize& size, const QString& path,
          const std::function<bool(const QPointF&)>& inside)
{
    QImage out(size, QImage::Format_ARGB32);
    const double sx = projection.getWidth() / size.width(), sy = projection.getHeight() / size.height();
    for (int j = 0; j < size.height(); ++j) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < size.width(); ++i) {
            const QPointF scene((i + 0.5) * sx, (j + 0.5) * sy);
            if (!inside(scene)) {
                line[i] = qRgba(0, 0, 0, 0);
                continue;
            }
            const GeoCoord geo = projection.unproject(scene);
            line[i] = sample(source, geo.x(), geo.y());
        }
    }
    return out.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: make_builtin_textures LEVEL2_DIR OUTPUT_DIR\n";
        return 2;
    }
    const QImage source = mosaic(args.at(1));
    if (source.isNull()) {
        err << "make_builtin_textures: the level-2 tiles in " << args.at(1) << " are incomplete\n";
        return 1;
    }
    QDir().mkpath(args.at(2));
    const QDir out(args.at(2));
    const auto everywhere = [](const QPointF&) { return true; };
    const auto inDiscs = [](const QPointF& p) {
        const double cx = p.x() < 1.0 ? 0.5 : 1.5;
        return std::hypot(p.x() - cx, p.y() - 0.5) <= 0.5;
    };
    const bool ok =
        make(source, EquirectangularProjection(), QSize(2000, 1000), out.filePath("earthEquirectangular.png"),
             everywhere) &&
        make(source, MercatorProjection(), QSize(1024, 1024), out.filePath("earthMercator.png"), everywhere) &&
        make(source, PolarProjection(), QSize(2048, 1024), out.filePath("earthPolar.png"), inDiscs);
    if (!ok) {
        err << "make_builtin_textures: could not write into " << args.at(2) << "\n";
        return 1;
    }
    return 0;
}
