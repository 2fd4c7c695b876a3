/*
 * Keeps the contour style as a child and the trace colours as steps in a map ordered by time.
 */
#include "CommonSensorProp.h"

#include "CommonLineStyle.h"

CommonSensorProp::CommonSensorProp(CommonProject* project)
    : CommonProjectPart(project)
{
}

CommonLineStyle* CommonSensorProp::getLineStyle() const
{
    return childInRole<CommonLineStyle>(eRoleLine);
}

void CommonSensorProp::setLineStyle(CommonLineStyle* style)
{
    replaceChildInRole(style, eRoleLine);
}

void CommonSensorProp::setTraceColorFrom(const MyTime& from, const QColor& color)
{
    // A second colour for the same time replaces the first.
    if (from.isValid())
        traceColors_.insert(from, color);
}

QColor CommonSensorProp::getTraceColor(const MyTime& time) const
{
    if (!time.isValid() || traceColors_.isEmpty())
        return QColor();
    // With entries at 10 and 20, time 20 takes the second, 15 the first, and 5 finds none.
    auto it = traceColors_.upperBound(time); // first entry after time
    if (it == traceColors_.begin())
        return QColor();
    --it;
    return it.value();
}
