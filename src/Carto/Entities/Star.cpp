/*
 * Turns a catalogue entry into a far point on the celestial sphere and a dot whose size follows
 * the magnitude. The constructor fixes the position; the item comes later from createItem, and
 * until then getItem gives null and highlighting does nothing.
 */
#include "Carto/Entities/Star.h"

#include "Graphics/StarItem.h"

#include <MathTools.h>

#include <QLocale>

#include <cmath>

namespace Orbiscan {
namespace Carto {

Star::Star(int hip, double rightAscension, double declination, double magnitude)
    : QObject(nullptr)
    , hip_(quint32(hip))
    , magnitude_(magnitude)
{
    const double ra = rightAscension * PI / 180.0;
    const double dec = declination * PI / 180.0;
    // Right ascension 0 and declination 0 give (VERY_FAR_AWAY, 0, 0); declination 90 points along
    // +z.
    position_ = QVector3D(float(std::cos(dec) * std::cos(ra) * VERY_FAR_AWAY),
                          float(std::cos(dec) * std::sin(ra) * VERY_FAR_AWAY), float(std::sin(dec) * VERY_FAR_AWAY));
}

Star::~Star() = default;

double Star::dotSize(double magnitude)
{
    // Magnitude -1.44 gives 20 / 2 + 1 = 11, magnitude 6 about 3.1. The divisor reaches zero near
    // -3.44, so magnitudes must stay above that.
    return 20.0 / (magnitude + double(1.44f) + 2.0) + 1.0;
}

Graphics::StarItem* Star::createItem()
{
    if (item_) {
        return item_;
    }
    const QString tip =
        QStringLiteral("HIP:%1 - Vmag:%2")
            .arg(QString::number(hip_), QString::number(magnitude_, 'g', QLocale::FloatingPointShortest));
    item_ = new Graphics::StarItem(dotSize(magnitude_), tip);
    item_->setVisible(false);
    connect(item_, SIGNAL(sigDoubleClicked()), this, SIGNAL(sigToggleTrack()));
    return item_;
}

QGraphicsItem* Star::getItem() const
{
    return item_;
}

bool Star::isHighlighted() const
{
    return item_ && item_->isHighlighted();
}

void Star::highlight()
{
    if (item_) {
        item_->highlight();
        item_->setVisible(true);
    }
}

void Star::unhighlight()
{
    if (item_) {
        item_->unhighlight();
    }
}

} // namespace Carto
} // namespace Orbiscan
