#include "Geometry/AzimuthalProjection.h"

#include <MathTools.h>

#include <QPainter>
#include <QtDebug>

#include <cmath>

namespace Orbiscan {
namespace Geometry {

namespace {

constexpr double degToRad = PI / 180.0;

// Unclamped points beyond the rim are pushed out by this many disc radii, off the scene.
constexpr double pushBeyondRim = 10.0;
// Scene radii above this can only come from a push.
constexpr double pushedRadius = 1.5;

// The point of the turned sky under a scene point, the disc radius taken as the angle from
// the zenith in radians, as a trackball does.
QVector3D trackballVector(const SceneCoord& p)
{
    const float c = 2.0f * (float(p.x()) - 0.5f);
    const float d = 2.0f * (float(p.y()) - 0.5f);
    const float r = std::sqrt(c * c + d * d);
    const float angle = std::atan2(c, d);
    const float e = float(PI / 2.0) - r;
    return QVector3D(std::cos(e) * std::cos(angle), std::cos(e) * std::sin(-angle), std::sin(e));
}

} // namespace

const QString AzimuthalProjection::NAME = QStringLiteral("Azimuthal");

AzimuthalProjection::AzimuthalProjection()
    : Projection(NAME, 1.0, 1.0)
{
    orientation_ = QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 180.0f);
    rotation_ = SphereRotation(orientation_);
}

AzimuthalProjection::~AzimuthalProjection() = default;

bool AzimuthalProjection::isSpherical() const
{
    return true;
}

QString AzimuthalProjection::horizontalAxisName() const
{
    return QStringLiteral("Azimuth");
}

QString AzimuthalProjection::verticalAxisName() const
{
    return QStringLiteral("Elevation");
}

bool AzimuthalProjection::canMoveCentre() const
{
    return movable_;
}

void AzimuthalProjection::setCanMoveCentre(bool canMove)
{
    movable_ = canMove;
}

void AzimuthalProjection::moveCentre(const SceneCoord& from, const SceneCoord& to)
{
    QQuaternion turn;
    if (!SphereRotation::turnBetween(trackballVector(from), trackballVector(to), &turn))
        return;
    changeOrientation(turn * orientation_);
}

void AzimuthalProjection::orientationChanged()
{
    rotation_ = SphereRotation(orientation_);
}

inline SceneCoord AzimuthalProjection::projectPoint(const GeoCoord& geo) const
{
    const double lat = geo.x();
    if (rotation_.isAboutPolarAxis() && lat >= -90.0 && lat <= 90.0) {
        // Turned about the zenith only: the elevation is the latitude itself, and the scene
        // angle comes from the turned longitude alone.
        double r = ((90.0 - lat) / 180.0) / scale_;
        if (r > 1.0)
            r = clampToHorizon_ ? 1.0 : r + pushBeyondRim;
        double sl;
        double cl;
        SphereRotation::sinCosDegrees(geo.y(), &sl, &cl);
        const double sinB = -(rotation_.polarSin() * cl + rotation_.polarCos() * sl);
        const double cosB = rotation_.polarCos() * cl - rotation_.polarSin() * sl;
        return SceneCoord(0.5 + 0.5 * r * sinB, 0.5 + 0.5 * r * cosB);
    }
    // With w the turned unit vector: the angle from the zenith is atan2(rho, z), and sin and
    // cos of the scene angle b = -azimuth are -y / rho and x / rho.
    double wx;
    double wy;
    double wz;
    rotation_.turnedUnitVector(geo, &wx, &wy, &wz);
    const double rho = std::sqrt(wx * wx + wy * wy);
    double r = SphereRotation::atan2Radians(rho, wz) / (PI * scale_);
    if (r > 1.0)
        r = clampToHorizon_ ? 1.0 : r + pushBeyondRim;
    // Straight up or down the azimuth is 0.
    const double inverseRho = 1.0 / rho;
    const double sinB = rho > 0.0 ? -wy * inverseRho : 0.0;
    const double cosB = rho > 0.0 ? wx * inverseRho : 1.0;
    return SceneCoord(0.5 + 0.5 * r * sinB, 0.5 + 0.5 * r * cosB);
}

SceneCoord AzimuthalProjection::project(const GeoCoord& geo) const
{
    return projectPoint(geo);
}

double AzimuthalProjection::sceneRadius(const SceneCoord& scene)
{
    const double c = 2.0 * (scene.x() - 0.5);
    const double d = 2.0 * (scene.y() - 0.5);
    double r = std::sqrt(c * c + d * d);
    if (r > pushedRadius)
        r -= pushBeyondRim;
    return r;
}

GeoCoord AzimuthalProjection::unproject(const SceneCoord& scene) const
{
    const double c = 2.0 * (scene.x() - 0.5);
    const double d = 2.0 * (scene.y() - 0.5);
    const double raw = std::sqrt(c * c + d * d);
    const double r = raw > pushedRadius ? raw - pushBeyondRim : raw;
    const double elevation = (90.0 - 180.0 * r * scale_) * degToRad;
    // The azimuth is -atan2(c, d): its cosine is d / raw and its sine -c / raw (0 at the centre).
    const double cosAz = raw > 0.0 ? d / raw : 1.0;
    const double sinAz = raw > 0.0 ? -c / raw : 0.0;
    const double ce = std::cos(elevation);
    const QVector3D v(float(ce * cosAz), float(ce * sinAz), float(std::sin(elevation)));
    return SphereRotation::toGeoCoord(rotation_.rotateVectorBack(v));
}

QVector2D AzimuthalProjection::sceneDirection(const SceneCoord&, const SceneCoord&) const
{
    return QVector2D();
}

bool AzimuthalProjection::cutSegment(const SceneCoord& a, const SceneCoord& b, SceneCoord* edgeA, SceneCoord* edgeB,
                                     double* t) const
{
    if (!(std::abs(sceneRadius(a)) > 0.99999) && !(std::abs(sceneRadius(b)) > 0.99999))
        return false;
    if (edgeA)
        *edgeA = a;
    if (edgeB)
        *edgeB = b;
    if (t)
        *t = 0.5;
    return true;
}

QList<QPolygonF> AzimuthalProjection::projectPolygon(const QVector<GeoCoord>& ring, bool, int) const
{
    QList<QPolygonF> result;
    if (ring.size() < 2)
        return result;
    const int n = ring.size();
    QPolygonF polygon(n + 1);
    SceneCoord* const p = polygon.data();
    for (int i = 0; i < n; ++i)
        p[i] = projectPoint(ring[i]);
    p[n] = p[0];
    result.append(polygon);
    return result;
}

QList<QPolygonF> AzimuthalProjection::projectPolyline(const QVector<GeoCoord>& path) const
{
    QList<QPolygonF> result;
    if (path.size() < 2)
        return result;
    const int n = path.size();
    QPolygonF polyline(n);
    SceneCoord* const p = polyline.data();
    for (int i = 0; i < n; ++i)
        p[i] = projectPoint(path[i]);
    result.append(polyline);
    return result;
}

bool AzimuthalProjection::isOnMap(const SceneCoord& scene) const
{
    const double dx = scene.x() - 0.5;
    const double dy = scene.y() - 0.5;
    return dx * dx + dy * dy <= 0.25;
}

void AzimuthalProjection::paintBackground(QPainter* painter, const QRectF& rect) const
{
    if (!painter)
        return;
    painter->save();
    painter->fillRect(rect, QBrush(Qt::darkGray, Qt::SolidPattern));
    painter->setRenderHint(QPainter::Antialiasing, true);
    // In scene units a pen would be as wide as the disc: fill only.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->drawEllipse(QRectF(QRect(0, 0, 1, 1)));
    painter->restore();
}

void AzimuthalProjection::setAperture(double halfFieldOfView)
{
    if (std::isnan(halfFieldOfView)) {
        qWarning().noquote() << QStringLiteral("Azimuthal aperture is not a number; kept the scale %1").arg(scale_);
        return;
    }
    const double a = halfFieldOfView / 180.0 + 0.001;
    if (a >= 1.0)
        scale_ = 1.0;
    else if (a <= 0.05)
        scale_ = 0.05;
    else
        scale_ = a;
}

void AzimuthalProjection::setClampToHorizon(bool clamp)
{
    clampToHorizon_ = clamp;
}

bool AzimuthalProjection::isClampedToHorizon() const
{
    return clampToHorizon_;
}

} // namespace Geometry
} // namespace Orbiscan
