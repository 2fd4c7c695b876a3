/*
 * Turns a constant, an attitude file or a stream into one unit quaternion for a given time. The
 * data kind picks the source: a constant is only normalised, while a file or stream supplies two
 * sample indices and a fraction that slerp blends. A source without usable data gives the identity
 * rotation.
 */
#include "CommonQuaternion.h"

#include "CommonFileCcsds.h"
#include "CommonStreamBuffer.h"
#include <MyException.h>

#include <algorithm>
#include <cmath>

namespace {
QQuaternion slerp(const double* a, const double* b, double f)
{
    // In double: float slerp loses the small angles between close samples.
    double qa[4] = {a[0], a[1], a[2], a[3]};
    double qb[4] = {b[0], b[1], b[2], b[3]};
    auto norm = [](double* q) {
        const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (int i = 0; i < 4; ++i)
            q[i] /= n;
    };
    norm(qa);
    norm(qb);
    double dot = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
    // q and -q are the same rotation, so flipping one end changes the path taken but not the
    // attitude reached.
    if (dot < 0.0) { // the shorter way round
        dot = -dot;
        for (double& c : qb)
            c = -c;
    }
    double wa = 1.0 - f, wb = f;
    // For nearly equal ends sin(theta) goes to zero, so the linear weights stay. Otherwise, with
    // theta = 45 degrees and f = 0.5, both weights are sin 22.5 / sin 45 = 0.541.
    if (dot < 0.9999999) {
        const double theta = std::acos(std::min(1.0, dot));
        const double s = std::sin(theta);
        wa = std::sin((1.0 - f) * theta) / s;
        wb = std::sin(f * theta) / s;
    }
    double q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = wa * qa[i] + wb * qb[i];
    norm(q);
    return QQuaternion(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                       static_cast<float>(q[3]));
}
} // namespace

CommonQuaternion::CommonQuaternion(CommonProject* project)
    : CommonValue(project)
{
}

CommonQuaternion::~CommonQuaternion() = default;

QQuaternion CommonQuaternion::getValueAt(const MyTime& time) const
{
    switch (getDataKind()) {
    case CONSTANT: {
        const QQuaternion q = getConstantValue().value<QQuaternion>();
        return q.length() > 0.0f ? q.normalized() : QQuaternion();
    }
    case FILE: {
        CommonFileCcsds* file = getFile();
        if (!file || !time.isValid())
            return QQuaternion();
        // The samples are loaded on demand; a failed load becomes identity, which keeps the
        // promise not to throw.
        try {
            file->ensureLoaded();
        } catch (const MyException&) {
            return QQuaternion();
        }
        if (file->getNbLines() == 0)
            return QQuaternion();
        // Only within a segment: across a gap the nearer end holds.
        unsigned lo = 0, hi = 0;
        double f = 0.0;
        // The file is searched in seconds: day 2 at 10 s becomes 172810. Both lines need four
        // values because slerp reads indices 0 to 3.
        if (!file->locate(static_cast<double>(time.getDaySec().day) * 86400.0 + time.getDaySec().sec, &lo, &hi, &f) ||
            file->getLineValueCount(lo) < 4 || file->getLineValueCount(hi) < 4)
            return QQuaternion();
        return slerp(file->getLineValues(lo), file->getLineValues(hi), f);
    }
    case STREAM: {
        const CommonStreamBuffer* b = getStreamBuffer();
        size_t lo = 0, hi = 0;
        double f = 0.0;
        if (!b || !b->locate(time, &lo, &hi, &f))
            return QQuaternion();
        return slerp(b->valuesAt(lo), b->valuesAt(hi), f);
    }
    default:
        return QQuaternion();
    }
}

void CommonQuaternion::checkStreamSample(const std::vector<double>& values) const
{
    double n2 = 0.0;
    for (double v : values)
        n2 += v * v;
    // The negated test also refuses a NaN sum. The limit is on the squared norm, so it stands for
    // a norm of 1e-10.
    if (!(n2 > 1e-20))
        throw MyException(QStringLiteral("quaternion of zero norm"));
}
