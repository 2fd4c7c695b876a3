#include "Graphics/TexturePainter.h"

#include "Geometry/AzimuthalProjection.h"
#include "Geometry/CurrentProjection.h"
#include "Geometry/GeoCoord.h"
#include "Geometry/PolarProjection.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Orbiscan {
namespace Graphics {

namespace {

std::unique_ptr<Geometry::Projection> makeProjection(const QString& name)
{
    if (name == Geometry::PolarProjection::NAME)
        return std::unique_ptr<Geometry::Projection>(new Geometry::PolarProjection());
    if (name == Geometry::AzimuthalProjection::NAME) {
        auto* azimuthal = new Geometry::AzimuthalProjection();
        azimuthal->setCanMoveCentre(true);
        return std::unique_ptr<Geometry::Projection>(azimuthal);
    }
    return nullptr;
}

// The orientation a map of that name starts with: what its pictures show. The azimuthal map
// does not start at the identity.
QQuaternion startOrientation(const QString& name)
{
    static const QQuaternion polar = Geometry::PolarProjection().orientation();
    static const QQuaternion azimuthal = Geometry::AzimuthalProjection().orientation();
    return name == Geometry::AzimuthalProjection::NAME ? azimuthal : polar;
}

// A disc of a picture, in texture pixels (an ellipse when the picture is not scaled alike in x
// and y).
struct Disc
{
    double cx, cy, rx, ry;
};

} // namespace

bool TexturePainter::isTurned(const Geometry::Projection* projection)
{
    if (!projection || projection->isCylindrical())
        return false;
    const QString name = projection->getName();
    if (name != Geometry::PolarProjection::NAME && name != Geometry::AzimuthalProjection::NAME)
        return false;
    return !qFuzzyCompare(projection->orientation(), startOrientation(name));
}

QPointF TexturePainter::mapOriginOffset(const Geometry::Projection& projection, const QRectF& sceneRect)
{
    const QPointF origin = projection.project(Geometry::GeoCoord(0.0, 0.0));
    const QPointF centre = projection.project(Geometry::GeoCoord(0.0, projection.centreLongitude()));
    double x = centre.x() - origin.x();
    const double y = centre.y() - origin.y();
    if (x < 0.0)
        x += sceneRect.width();
    return QPointF(x, y);
}

QRectF TexturePainter::startArea(const Geometry::Projection& projection, const QRectF& visible, const QRectF& sceneRect)
{
    std::unique_ptr<Geometry::Projection> start = makeProjection(projection.getName());
    const QRectF shown = visible.intersected(sceneRect);
    if (!start || shown.isEmpty())
        return start ? QRectF() : sceneRect;
    const double tolerance = 1e-6 * sceneRect.width();
    double x0 = sceneRect.right(), y0 = sceneRect.bottom(), x1 = sceneRect.left(), y1 = sceneRect.top();
    bool any = false;
    // Whether the view shows a place at p (not off the map), and where.
    auto shownAt = [&](const QPointF& p, Geometry::GeoCoord* geo) {
        if (!shown.contains(p))
            return false;
        *geo = projection.unproject(p);
        const QPointF back = projection.project(*geo);
        return std::abs(back.x() - p.x()) <= tolerance && std::abs(back.y() - p.y()) <= tolerance;
    };
    auto include = [&](const QPointF& s) {
        x0 = std::min(x0, s.x());
        y0 = std::min(y0, s.y());
        x1 = std::max(x1, s.x());
        y1 = std::max(y1, s.y());
        any = true;
    };
    auto add = [&](const QPointF& p) {
        Geometry::GeoCoord geo;
        if (shownAt(p, &geo))
            include(start->project(geo));
    };
    const int steps = 32;
    for (int j = 0; j <= steps; ++j)
        for (int i = 0; i <= steps; ++i)
            add(QPointF(shown.left() + shown.width() * i / steps, shown.top() + shown.height() * j / steps));
    const bool twoDiscs = projection.getName() == Geometry::PolarProjection::NAME;
    // As near the rims as every place still comes back from the round trip, which the polar
    // map's single precision decides: the last ten-thousandth of the radius is nearly a degree.
    const double radius = 0.5 * (1.0 - 1e-6);
    for (double cx : {0.5, 1.5}) {
        if (cx > 1.0 && !twoDiscs)
            break;
        for (int k = 0; k < 1440; ++k) {
            const double angle = k * M_PI / 720.0;
            const QPointF rim(cx + radius * std::cos(angle), 0.5 + radius * std::sin(angle));
            add(rim);
            // The picture's own rims too, where the view shows them: as steep the other way.
            Geometry::GeoCoord geo;
            if (shownAt(projection.project(start->unproject(rim)), &geo))
                include(rim);
        }
    }
    if (!any)
        return QRectF();
    // Between the samples the picture may reach a little further.
    const double margin = 2.0 * std::max(shown.width(), shown.height()) / steps;
    return QRectF(QPointF(x0, y0), QPointF(x1, y1)).adjusted(-margin, -margin, margin, margin).intersected(sceneRect);
}

QImage TexturePainter::reproject(const QImage& texture, const QRectF& textureRect, const QString& projectionName,
                                 const QQuaternion& orientation, const QRectF& sceneRect,
                                 const QTransform& sceneToDevice, const QSize& deviceSize, bool singleThreaded)
{
    QImage out(deviceSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    std::unique_ptr<Geometry::Projection> turned = makeProjection(projectionName);
    std::unique_ptr<Geometry::Projection> start = makeProjection(projectionName);
    if (!turned || texture.isNull() || deviceSize.isEmpty() || !sceneToDevice.isInvertible() || textureRect.isEmpty())
        return out;
    turned->setOrientation(orientation);
    const QImage source = texture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QTransform toScene = sceneToDevice.inverted();
    const double tx = source.width() / textureRect.width(), ty = source.height() / textureRect.height();
    // A scene point that does not come back from the round trip lies outside the map.
    const double tolerance = 1e-6 * sceneRect.width();
    const Geometry::Projection* turnedMap = turned.get();
    const Geometry::Projection* startMap = start.get();
    // Where a device pixel centre lies on the texture at the starting orientation (in texture
    // pixels); false outside the map.
    auto exact = [&](double i, double j, QPointF* at) {
        const QPointF scene = toScene.map(QPointF(i + 0.5, j + 0.5));
        if (!sceneRect.contains(scene))
            return false;
        const Geometry::GeoCoord geo = turnedMap->unproject(scene);
        const QPointF back = turnedMap->project(geo);
        if (!(std::abs(back.x() - scene.x()) <= tolerance && std::abs(back.y() - scene.y()) <= tolerance))
            return false;
        const QPointF p = startMap->project(geo) - textureRect.topLeft();
        *at = QPointF(p.x() * tx, p.y() * ty);
        return true;
    };

    // The picture's discs of radius 0.5: the polar map's two hemispheres side by side, split at
    // x = 1, or the azimuthal map's one. A place at the start's rim lands on the disc's edge,
    // where the texels' centres lie just outside the disc and the picture is transparent: such
    // a sample is pulled in along its radius to the last texels inside.
    const bool twoDiscs = projectionName == Geometry::PolarProjection::NAME;
    const double left = textureRect.x(), top = textureRect.y();
    const Disc discs[2] = {{(0.5 - left) * tx, (0.5 - top) * ty, 0.5 * tx, 0.5 * ty},
                           {(1.5 - left) * tx, (0.5 - top) * ty, 0.5 * tx, 0.5 * ty}};
    const double split = (1.0 - left) * tx;
    const double keep = std::max(0.0, 1.0 - 0.75 / std::min(discs[0].rx, discs[0].ry));

    const QRgb* texels = reinterpret_cast<const QRgb*>(source.constBits());
    const int texelsPerLine = source.bytesPerLine() / int(sizeof(QRgb));
    const int sw = source.width(), sh = source.height();
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    // The last texels inside a disc often blend with the transparent corners (the scaled levels
    // of a tile pyramid, an antialiased drawing): within that band, the first opaque texel
    // further in stands for them.
    const double radiusTexels = std::min(discs[0].rx, discs[0].ry);
    const int bandTexels = 4;
    const double rimBand = std::max(0.0, 1.0 - (bandTexels + 1.0) / radiusTexels);
    auto texel = [&](double ax, double ay, QRgb* read) {
        if (!(ax >= 0.0 && ay >= 0.0))
            return false;
        const int x = int(ax), y = int(ay);
        if (x >= sw || y >= sh)
            return false;
        *read = texels[y * texelsPerLine + x];
        return true;
    };
    const double rimBand2 = rimBand * rimBand;
    auto nearRim = [&](const QPointF& p) {
        const Disc& d = twoDiscs && p.x() >= split ? discs[1] : discs[0];
        const double su = (p.x() - d.cx) / d.rx, sv = (p.y() - d.cy) / d.ry;
        return su * su + sv * sv > rimBand2;
    };
    auto put = [&](QRgb* line, int i, double ax, double ay) {
        const Disc& d = twoDiscs && ax >= split ? discs[1] : discs[0];
        const double su = (ax - d.cx) / d.rx, sv = (ay - d.cy) / d.ry;
        const double r2 = su * su + sv * sv;
        QRgb value;
        if (r2 <= rimBand2) {
            // Well inside the disc, the common case: the texel as it is.
            if (texel(ax, ay, &value))
                line[i] = value;
            return;
        }
        double radius = std::sqrt(r2);
        const double u = (std::floor(ax) + 0.5 - d.cx) / d.rx, v = (std::floor(ay) + 0.5 - d.cy) / d.ry;
        if (u * u + v * v > 1.0 && radius > keep) {
            ax = d.cx + (ax - d.cx) * keep / radius;
            ay = d.cy + (ay - d.cy) * keep / radius;
            radius = keep;
        }
        if (!texel(ax, ay, &value))
            return;
        if (qAlpha(value) < 255) {
            for (int step = 1; step <= bandTexels; ++step) {
                const double k = std::max(0.0, 1.0 - step / (radius * radiusTexels));
                QRgb further;
                if (texel(d.cx + (ax - d.cx) * k, d.cy + (ay - d.cy) * k, &further) && qAlpha(further) == 255) {
                    value = further;
                    break;
                }
            }
        }
        line[i] = value;
    };
    // The mapping is smooth inside the map: it is computed exactly on a grid of cells and
    // interpolated inside a cell whose four corners are on the map and land on the same disc
    // of the texture; cells at a rim or a seam are computed pixel by pixel.
    const int cell = 8;
    auto band = [&](int first) {
        const int last = std::min(first + 16, deviceSize.height());
        const int columns = (deviceSize.width() + cell - 1) / cell + 1;
        const size_t n = size_t(columns);
        std::vector<QPointF> upper(n), lower(n);
        std::vector<char> upperOk(n), lowerOk(n);
        for (int c = 0; c < columns; ++c)
            lowerOk[size_t(c)] = exact(c * cell, first, &lower[size_t(c)]);
        for (int j0 = first; j0 < last; j0 += cell) {
            upper.swap(lower);
            upperOk.swap(lowerOk);
            for (int c = 0; c < columns; ++c)
                lowerOk[size_t(c)] = exact(c * cell, j0 + cell, &lower[size_t(c)]);
            const int j1 = std::min(j0 + cell, last);
            for (int c = 0; c + 1 < columns; ++c) {
                const int i0 = c * cell, i1 = std::min(i0 + cell, deviceSize.width());
                const QPointF& a = upper[size_t(c)];
                const QPointF& b = upper[size_t(c + 1)];
                const QPointF& d = lower[size_t(c)];
                const QPointF& e = lower[size_t(c + 1)];
                const bool onMap =
                    upperOk[size_t(c)] && upperOk[size_t(c + 1)] && lowerOk[size_t(c)] && lowerOk[size_t(c + 1)];
                const bool aLeft = a.x() < split;
                const bool oneDisc =
                    onMap &&
                    (!twoDiscs || ((b.x() < split) == aLeft && (d.x() < split) == aLeft && (e.x() < split) == aLeft));
                // A cell whose corners all lie off the rim's band lies off it wholly (the inner
                // disc is convex): its texels are read as they are.
                const bool inner = oneDisc && !nearRim(a) && !nearRim(b) && !nearRim(d) && !nearRim(e);
                for (int j = j0; j < j1; ++j) {
                    QRgb* line = reinterpret_cast<QRgb*>(outBits + j * outStride);
                    if (oneDisc) {
                        // Along the row the interpolation is linear: step it.
                        const double v = double(j - j0) / cell;
                        const QPointF from = a * (1 - v) + d * v;
                        const QPointF step = (b * (1 - v) + e * v - from) / cell;
                        double x = from.x(), y = from.y();
                        if (!inner) {
                            for (int i = i0; i < i1; ++i, x += step.x(), y += step.y())
                                put(line, i, x, y);
                            continue;
                        }
                        for (int i = i0; i < i1; ++i, x += step.x(), y += step.y()) {
                            const int tx0 = int(x), ty0 = int(y);
                            if (x >= 0.0 && y >= 0.0 && tx0 < sw && ty0 < sh)
                                line[i] = texels[ty0 * texelsPerLine + tx0];
                        }
                        continue;
                    }
                    for (int i = i0; i < i1; ++i) {
                        QPointF at;
                        if (exact(i, j, &at))
                            put(line, i, at.x(), at.y());
                    }
                }
            }
        }
    };
    std::vector<int> bands;
    for (int j = 0; j < deviceSize.height(); j += 16)
        bands.push_back(j);
    if (singleThreaded)
        std::for_each(bands.begin(), bands.end(), band);
    else
        QtConcurrent::blockingMap(bands, band);
    return out;
}

void TexturePainter::paint(QPainter* painter, const QPixmap& texture, const QRectF& sceneRect,
                           const QPointF& mapOriginOffset)
{
    if (texture.isNull() || sceneRect.width() <= 0.0)
        return;
    if (isTurned(Geometry::currentProjection) && painter->device()) {
        if (textureImage_.isNull() || textureImageKey_ != texture.cacheKey()) {
            textureImage_ = texture.toImage();
            textureImageKey_ = texture.cacheKey();
        }
        paintReprojected(painter, textureImage_, textureImageKey_, sceneRect, sceneRect);
        return;
    }
    textureImage_ = QImage();
    // Wrapped round at the column of the map's origin; only x moves the drawing.
    const double w = texture.width();
    const double h = texture.height();
    const double offset = mapOriginOffset.x();
    const double c = w * offset / sceneRect.width();
    painter->drawPixmap(QRectF(offset, sceneRect.y(), sceneRect.width() - offset, sceneRect.height()), texture,
                        QRectF(0.0, 0.0, w - c, h));
    if (!mapOriginOffset.isNull())
        painter->drawPixmap(QRectF(sceneRect.x(), sceneRect.y(), offset, sceneRect.height()), texture,
                            QRectF(w - c, 0.0, c, h));
}

void TexturePainter::paintReprojected(QPainter* painter, const QImage& texture, qint64 textureKey,
                                      const QRectF& textureRect, const QRectF& sceneRect)
{
    const Geometry::Projection* projection = Geometry::currentProjection;
    if (!projection || !painter->device())
        return;
    const QTransform transform = painter->deviceTransform();
    const QSize size(painter->device()->width(), painter->device()->height());
    if (reprojected_.isNull() || reprojectedKey_ != textureKey || reprojectedRect_ != textureRect ||
        reprojectedOrientation_ != projection->orientation() || reprojectedTransform_ != transform ||
        reprojectedSize_ != size) {
        reprojected_ = reproject(texture, textureRect, projection->getName(), projection->orientation(), sceneRect,
                                 transform, size);
        reprojectedKey_ = textureKey;
        reprojectedRect_ = textureRect;
        reprojectedOrientation_ = projection->orientation();
        reprojectedTransform_ = transform;
        reprojectedSize_ = size;
        ++reprojectionCount_;
    }
    painter->save();
    painter->resetTransform();
    painter->drawImage(QPointF(0, 0), reprojected_);
    painter->restore();
}

} // namespace Graphics
} // namespace Orbiscan
