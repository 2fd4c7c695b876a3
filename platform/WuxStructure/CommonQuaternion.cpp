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
    if (dot < 0.0) { // the shorter way round
        dot = -dot;
        for (double& c : qb)
            c = -c;
    }
    double wa = 1.0 - f, wb = f;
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
        try {
            file->ensureLoaded();
        } catch (const MyException&) {
            return QQuaternion();
        }
        const unsigned n = file->getNbLines();
        if (n == 0 || file->getLineValueCount(0) < 4)
            return QQuaternion();
        const double s = static_cast<double>(time.getDaySec().day) * 86400.0 + time.getDaySec().sec;
        if (s <= file->getLineSeconds(0))
            return slerp(file->getLineValues(0), file->getLineValues(0), 0.0);
        if (s >= file->getLineSeconds(n - 1))
            return slerp(file->getLineValues(n - 1), file->getLineValues(n - 1), 0.0);
        unsigned lo = 0, hi = n - 1;
        while (hi - lo > 1) {
            const unsigned mid = lo + (hi - lo) / 2;
            if (file->getLineSeconds(mid) <= s)
                lo = mid;
            else
                hi = mid;
        }
        const double span = file->getLineSeconds(hi) - file->getLineSeconds(lo);
        const double f = span > 0.0 ? (s - file->getLineSeconds(lo)) / span : 0.0;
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
    if (!(n2 > 1e-20))
        throw MyException(QStringLiteral("quaternion of zero norm"));
}
