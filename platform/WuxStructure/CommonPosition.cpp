#include "CommonPosition.h"

#include "CcsdsInterpolator.h"
#include "CommonComponent.h"
#include "CommonFileCcsds.h"
#include "CommonGeometry.h"
#include "CommonStreamBuffer.h"
#include <MyException.h>

#include <algorithm>

CommonPosition::CommonPosition(CommonProject* project)
    : CommonValue(project)
{
}

CommonPosition::~CommonPosition() = default;

CommonFileCcsds* CommonPosition::getColorFile() const
{
    return childInRole<CommonFileCcsds>(eRoleColorFile);
}

void CommonPosition::setColorFile(CommonFileCcsds* file)
{
    replaceChildInRole(file, eRoleColorFile);
}

void CommonPosition::loadData(bool now)
{
    CommonValue::loadData(now);
    if (getDataKind() != FILE || !getFile() || getFile()->getKind() != CommonFileCcsds::OEM)
        return;
    for (CommonProjectPart* p = getParentPart(); p; p = p->getParentPart()) {
        if (auto* component = dynamic_cast<CommonComponent*>(p)) {
            component->setPositionInKm(true);
            return;
        }
        if (!dynamic_cast<CommonGeometry*>(p))
            return; // only the component's own geometry
    }
}

QVector3D CommonPosition::getValueAt(const MyTime& time) const
{
    switch (getDataKind()) {
    case CONSTANT:
        return getConstantValue().value<QVector3D>();
    case FILE: {
        CommonFileCcsds* file = getFile();
        if (!file || !time.isValid())
            return QVector3D();
        try {
            file->ensureLoaded();
        } catch (const MyException&) {
            return QVector3D();
        }
        double out[3];
        const double seconds = static_cast<double>(time.getDaySec().day) * 86400.0 + time.getDaySec().sec;
        if (!interpolateFile(*file, seconds, 3, out))
            return QVector3D();
        return QVector3D(static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]));
    }
    case STREAM: {
        const CommonStreamBuffer* s = getStreamBuffer();
        size_t lo = 0, hi = 0;
        double f = 0.0;
        if (!s || !s->locate(time, &lo, &hi, &f))
            return QVector3D();
        const double* a = s->valuesAt(lo);
        const double* b = s->valuesAt(hi);
        return QVector3D(static_cast<float>(a[0] + f * (b[0] - a[0])), static_cast<float>(a[1] + f * (b[1] - a[1])),
                         static_cast<float>(a[2] + f * (b[2] - a[2])));
    }
    default:
        return QVector3D();
    }
}

bool CommonPosition::interpolateFile(const CommonFileCcsds& file, double seconds, int dim, double* out)
{
    const int segments = file.getNbSegments();
    // The segment that holds the time, or the nearer end across a gap.
    int seg = -1;
    for (int s = 0; s < segments; ++s) {
        unsigned first = 0, end = 0;
        file.getSegmentLines(s, &first, &end);
        if (first == end)
            continue;
        if (seg < 0 || file.getLineSeconds(first) <= seconds) {
            seg = s;
            continue;
        }
        unsigned pf = 0, pe = 0;
        file.getSegmentLines(seg, &pf, &pe);
        const double prevEnd = file.getLineSeconds(pe - 1);
        if (seconds > prevEnd && file.getLineSeconds(first) - seconds < seconds - prevEnd)
            seg = s;
        break;
    }
    if (seg < 0)
        return false;
    unsigned first = 0, end = 0;
    file.getSegmentLines(seg, &first, &end);
    const int count = static_cast<int>(end - first);
    const double t0 = file.getLineSeconds(first);
    const double t1 = file.getLineSeconds(end - 1);
    auto copyLine = [&](unsigned line) {
        const double* v = file.getLineValues(line);
        for (int k = 0; k < dim; ++k)
            out[k] = k < file.getLineValueCount(line) ? v[k] : 0.0;
    };
    if (seconds <= t0 || count == 1) {
        copyLine(first);
        return true;
    }
    if (seconds >= t1) {
        copyLine(end - 1);
        return true;
    }

    CommonFileCcsds::Interpolation_t method = CommonFileCcsds::eDefaultInterpolation;
    int degree = 0;
    file.getSegmentInterpolation(seg, &method, &degree);
    if (degree < 1)
        degree = 7;
    const bool withRates = file.getLineValueCount(first) >= 6 && dim == 3;
    enum { Lagrange, Hermite, Linear } kind = withRates ? Hermite : Lagrange;
    if (method == CommonFileCcsds::eLinear)
        kind = Linear;
    else if (method == CommonFileCcsds::eLagrange)
        kind = Lagrange;

    int nodes = kind == Linear ? 2 : (kind == Hermite ? std::max(2, (degree + 1) / 2) : degree + 1);
    nodes = std::min({nodes, count, CcsdsInterpolator::maxNodes});

    // The line at or before the time, then the nodes centred on that interval.
    unsigned lo = first, hi = end - 1;
    while (hi - lo > 1) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (file.getLineSeconds(mid) <= seconds)
            lo = mid;
        else
            hi = mid;
    }
    int start = static_cast<int>(lo) - (nodes / 2 - 1);
    start = std::max(static_cast<int>(first), std::min(start, static_cast<int>(end) - nodes));

    double t[CcsdsInterpolator::maxNodes];
    const double* v[CcsdsInterpolator::maxNodes];
    const double ref = file.getLineSeconds(static_cast<unsigned>(start));
    for (int i = 0; i < nodes; ++i) {
        const unsigned line = static_cast<unsigned>(start + i);
        const int available = file.getLineValueCount(line);
        if (available < dim)
            return false; // lines of another layout (possible in the program's kinds)
        if (available < 6)
            kind = kind == Hermite ? Lagrange : kind;
        t[i] = file.getLineSeconds(line) - ref;
        v[i] = file.getLineValues(line);
    }
    if (kind == Hermite)
        CcsdsInterpolator::hermite(nodes, t, v, seconds - ref, out);
    else
        CcsdsInterpolator::lagrange(nodes, t, v, dim, seconds - ref, out);
    return true;
}
