/*
 * Evaluates a position at a time from a constant, a data file or a stream buffer, falling back to
 * the zero vector when the source is absent or gives nothing. File data is loaded on demand during
 * evaluation, whereas an explicit load also tells the owning component that its positions are in
 * kilometres.
 */
#include "CommonPosition.h"

#include "CcsdsInterpolator.h"
#include "CommonComponent.h"
#include "CommonFileCcsds.h"
#include "CommonGeometry.h"
#include "CommonStreamBuffer.h"
#include "SinglePrecision.h"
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
    // Climbs through geometry parts only, and stops at the first component. A position held by
    // some other kind of part therefore leaves the unit flag of a component further up untouched.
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
        // Day count and seconds of the day become one number of seconds: day 2 with 30 s gives
        // 172830.
        const double seconds = static_cast<double>(time.getDaySec().day) * 86400.0 + time.getDaySec().sec;
        if (!CcsdsInterpolator::interpolateFile(*file, seconds, 3, out))
            return QVector3D();
        return toSinglePrecision(out[0], out[1], out[2]);
    }
    case STREAM: {
        const CommonStreamBuffer* s = getStreamBuffer();
        size_t lo = 0, hi = 0;
        double f = 0.0;
        if (!s || !s->locate(time, &lo, &hi, &f))
            return QVector3D();
        const double* a = s->valuesAt(lo);
        const double* b = s->valuesAt(hi);
        // Linear blend of the two samples around the time: 10 and 20 with f = 0.25 give 12.5. When
        // both indexes are equal the differences vanish and f has no effect.
        return toSinglePrecision(a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]));
    }
    default:
        return QVector3D();
    }
}
