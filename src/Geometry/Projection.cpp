/*
 * Supplies the defaults that map projections share and the steps by which an orientation changes.
 * setOrientation stops when the centre is fixed; otherwise changeOrientation has the value checked
 * and normalised, stores it, lets the subclass refresh and tells the listeners. The loops over
 * paths also get their scratch memory here, one buffer for each thread.
 */
#include "Geometry/Projection.h"

#include <QPainter>
#include <QtDebug>

#include <cmath>

namespace Orbiscan {
namespace Geometry {

Projection::Projection(const QString& name, double width, double height)
    : QObject(nullptr)
    , name_(name)
    , width_(width)
    , height_(height)
{
}

Projection::~Projection() = default;

bool Projection::isCylindrical() const
{
    return false;
}

bool Projection::isSpherical() const
{
    return false;
}

QString Projection::horizontalAxisName() const
{
    return QStringLiteral("Longitude");
}

QString Projection::verticalAxisName() const
{
    return QStringLiteral("Latitude");
}

bool Projection::canMoveCentre() const
{
    return false;
}

void Projection::setCanMoveCentre(bool)
{
}

void Projection::moveCentre(const SceneCoord&, const SceneCoord&)
{
}

void Projection::setOrientation(const QQuaternion& orientation)
{
    // With a fixed centre, which is the default, the call changes nothing and emits nothing.
    if (!canMoveCentre())
        return;
    changeOrientation(orientation);
}

QQuaternion Projection::orientation() const
{
    return orientation_;
}

double Projection::centreLongitude() const
{
    return 0.0;
}

void Projection::paintBackground(QPainter* painter, const QRectF& rect) const
{
    if (!painter)
        return;
    // The brush stays set on the painter afterwards, and the outline is drawn with the pen it
    // already has.
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->drawRect(rect);
}

bool Projection::isOnMap(const SceneCoord& scene) const
{
    // Written so that NaN fails every comparison.
    return scene.x() >= 0.0 && scene.x() <= width_ && scene.y() >= 0.0 && scene.y() <= height_;
}

void Projection::changeOrientation(const QQuaternion& orientation)
{
    QQuaternion next;
    // A refused value leaves by this return, before the stored orientation, the hook or the signal
    // is touched.
    if (!acceptOrientation(orientation, &next))
        return;
    orientation_ = next;
    // Comes before the signal, so that a listener that projects points in its slot finds the
    // subclass already refreshed.
    orientationChanged();
    emit sigParametersChanged();
}

void Projection::orientationChanged()
{
}

SceneCoord* Projection::pointBuffer(int count, std::vector<SceneCoord>& own)
{
    constexpr int keptPoints = 1 << 16;
    thread_local std::vector<SceneCoord> kept;
    std::vector<SceneCoord>& buffer = count <= keptPoints ? kept : own;
    // Grows but does not shrink: after a call for 500 points, one for 20 gets the same storage
    // with old values in it, so the caller must write a point before reading it. Growth may move
    // the storage, which ends the use of pointers from earlier calls.
    if (buffer.size() < size_t(count))
        buffer.resize(size_t(count));
    return buffer.data();
}

bool Projection::acceptOrientation(const QQuaternion& orientation, QQuaternion* out)
{
    // In double: float squares of large components would overflow, tiny ones underflow.
    const double w = orientation.scalar();
    const double x = orientation.x();
    const double y = orientation.y();
    const double z = orientation.z();
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    // A NaN or infinite component carries through to the norm, so this one test covers all four.
    if (!std::isfinite(norm) || norm <= 0.0) {
        qWarning().noquote() << QStringLiteral(
                                    "Projection orientation (%1, %2, %3, %4) is not a rotation; kept the previous one")
                                    .arg(w)
                                    .arg(x)
                                    .arg(y)
                                    .arg(z);
        return false;
    }
    // Divided in double and narrowed last: (0, 0, 0, 2) is stored as (0, 0, 0, 1). With a null out
    // the call only checks.
    if (out)
        *out = QQuaternion(float(w / norm), float(x / norm), float(y / norm), float(z / norm));
    return true;
}

} // namespace Geometry
} // namespace Orbiscan
