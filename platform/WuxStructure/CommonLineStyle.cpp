#include "CommonLineStyle.h"

#include <atomic>

namespace {

std::atomic<quint64> colorChanges{0};

} // namespace

CommonLineStyle::CommonLineStyle(CommonProject* project)
    : CommonProjectPart(project)
{
}

void CommonLineStyle::setColor(const QColor& color)
{
    color_ = color;
    ++colorChanges;
}

quint64 CommonLineStyle::getColorChanges()
{
    return colorChanges;
}

Qt::PenStyle CommonLineStyle::getQtPenStyle() const
{
    switch (style_) {
    case eDash:
        return Qt::DashLine;
    case eDot:
        return Qt::DotLine;
    case eDashDot:
        return Qt::DashDotLine;
    case eDashDotDot:
        return Qt::DashDotDotLine;
    case eNone:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}
