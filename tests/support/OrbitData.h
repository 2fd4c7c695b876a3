#pragma once

// The circular test orbit of tests/data/ccsds (generate_circular.py): radius 7000 km,
// inclination 30 degrees, one revolution in about 97 minutes, phase 0 at the epoch. Helpers
// give an entity that orbit as its position, and the closed-form values to compare with.

#include <CommonFileCcsds.h>
#include <CommonGeometry.h>
#include <CommonPosition.h>
#include <CommonProject.h>
#include <MyTime.h>

#include <QFileInfo>
#include <QVector3D>

#include <cmath>

namespace OrbitData {

inline MyTime epoch()
{
    return MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00"));
}

//! A position that counts how often its value is asked for.
class CountingPosition : public CommonPosition
{
public:
    using CommonPosition::CommonPosition;
    QVector3D getValueAt(const MyTime& time) const override
    {
        ++reads;
        return CommonPosition::getValueAt(time);
    }

    mutable int reads = 0;
};

//! Makes the circular orbit file the position of \a geometry; answers the position.
template <typename Position = CommonPosition>
Position* setCircularOrbit(CommonGeometry* geometry, CommonProject* project)
{
    auto* position = new Position(project);
    auto* file = new CommonFileCcsds(project);
    file->setFileInfo(QFileInfo(QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/circular_lagrange.oem")));
    position->setFile(file);
    position->setDataKind(CommonValue::FILE);
    geometry->setPosition(position);
    return position;
}

//! The orbit's position (km) \a seconds after the epoch, from its closed form.
inline QVector3D circularPosition(double seconds)
{
    const double radius = 7000.0;
    const double inclination = 30.0 * M_PI / 180.0;
    const double meanMotion = std::sqrt(398600.4418 / (radius * radius * radius));
    const double a = meanMotion * seconds;
    return QVector3D(float(radius * std::cos(a)), float(radius * std::sin(a) * std::cos(inclination)),
                     float(radius * std::sin(a) * std::sin(inclination)));
}

//! The orbit's angular momentum direction.
inline QVector3D orbitNormal()
{
    const double inclination = 30.0 * M_PI / 180.0;
    return QVector3D(0.0f, float(-std::sin(inclination)), float(std::cos(inclination)));
}

} // namespace OrbitData
