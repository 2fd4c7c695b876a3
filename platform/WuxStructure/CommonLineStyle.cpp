#include "CommonLineStyle.h"

CommonLineStyle::CommonLineStyle(CommonProject* project)
    : CommonProjectPart(project)
{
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
