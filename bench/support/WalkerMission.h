#pragma once

// A large constellation for the benchmarks of the whole program: the demo's Sun and Earth (the
// built-in imagery under the fetched tile pyramid, the equirectangular surface view), two ground
// stations, and the satellites of a Walker pattern (53 degrees, phasing 1, circular at 550 km),
// each with an icon, a label and a track in the project but shown only when asked for. The
// orbits are written in the demo's OEM layout, a line a minute over the demo's day (21 June
// 2026), once: a later run that finds the same version stamp in the directory reuses them.

#include "support/DemoEarth.h"

#include <MyTime.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdio>
#include <string>

namespace BenchSupport {

struct WalkerMission
{
    int satellites = 1000;
    int planes = 20;

    static constexpr int phasing = 1;
    static constexpr double inclinationDegrees = 53.0;
    static constexpr double altitudeKm = 550.0;
    static constexpr double earthRadiusKm = 6378.137;
    static constexpr double earthMu = 398600.4418;
    //! A line a minute, both ends of the day.
    static constexpr int lineCount = 24 * 60 + 1;

    static MyTime dayStart() { return MyTime::fromCcsdsString(QStringLiteral("2026-06-21T00:00:00")); }

    static QString satelliteName(int index) { return QStringLiteral("W%1").arg(index, 4, 10, QLatin1Char('0')); }
    //! The full name by which broker commands reach the satellite.
    static QString fullName(int index) { return QStringLiteral("Earth|") + satelliteName(index); }

    //! Where the benchmarks keep this mission: the build tree's bench/walker-<satellites>.
    QString directory() const { return QStringLiteral(ORBISCAN_BINARY_DIR "/bench/walker-%1").arg(satellites); }

    //! The planes \a satellites fly in, so that every benchmark reads one mission of a size.
    static int planesFor(int satellites)
    {
        return satellites <= 100 ? 10 : satellites <= 1000 ? 20 : satellites <= 3000 ? 30 : 100;
    }

    /*!
     * Writes the orbits and the project into \a directory unless a run of the same mission left
     * them there; answers the project's path.
     */
    QString write(const QString& directory) const
    {
        const QByteArray version = QStringLiteral("walker %1/%2/%3 at %4 km, %5 deg, two stations, v4")
                                       .arg(satellites)
                                       .arg(planes)
                                       .arg(phasing)
                                       .arg(altitudeKm)
                                       .arg(inclinationDegrees)
                                       .toLatin1();
        return DemoEarth::writeOnce(
            directory, QStringLiteral("walker-mission.xml"), version, [this](const QDir& dir, const QString& project) {
                QDir().mkpath(dir.filePath(QStringLiteral("orbits")));
                QString entries;
                for (int i = 0; i < satellites; ++i) {
                    const QString name = satelliteName(i);
                    writeOrbit(dir.filePath(QStringLiteral("orbits/%1.oem").arg(name)), i);
                    const QColor colour = QColor::fromHsv((i * 7) % 360, 200, 255);
                    entries +=
                        QStringLiteral("    <satellite name=\"%1\">\n"
                                       "      <icon alignment=\"7\" textColor=\"%2\"><shape symbol=\"triangle\" "
                                       "color=\"%2\" size=\"10\"/></icon>\n"
                                       "      <track color=\"%2\" style=\"0\" width=\"1\"/>\n"
                                       "      <component name=\"Bus\"><geometry><position file=\"orbits/%1.oem\"/>"
                                       "</geometry></component>\n"
                                       "    </satellite>\n")
                            .arg(name, colour.name());
                }
                DemoEarth::writeText(project, DemoEarth::projectOpening(QStringLiteral("Frame benchmark")) +
                                                  DemoEarth::skyAndEarth() + entries + DemoEarth::groundStations() +
                                                  QStringLiteral("  </body>\n</project>\n"));
            });
    }

private:
    // A line "2026-06-21Thh:mm:00.000 x y z vx vy vz" per minute of a circular orbit.
    void writeOrbit(const QString& path, int index) const
    {
        const int perPlane = satellites / planes;
        const int plane = index / perPlane;
        const int slot = index % perPlane;
        const double a = earthRadiusKm + altitudeKm;
        const double inclination = inclinationDegrees * M_PI / 180.0;
        const double node = 2.0 * M_PI * plane / planes;
        const double u0 = 2.0 * M_PI * slot / perPlane + 2.0 * M_PI * phasing * plane / satellites;
        const double n = std::sqrt(earthMu / (a * a * a));
        const double speed = std::sqrt(earthMu / a);
        // The orbit's in-plane axes: towards the node, and 90 degrees ahead of it.
        const double e1[3] = {std::cos(node), std::sin(node), 0.0};
        const double e2[3] = {-std::sin(node) * std::cos(inclination), std::cos(node) * std::cos(inclination),
                              std::sin(inclination)};
        const std::string name = satelliteName(index).toStdString();

        std::string text;
        text.reserve(size_t(lineCount) * 110 + 1024);
        char buffer[256];
        text += "CCSDS_OEM_VERS = 2.0\nCREATION_DATE = 2026-06-20T00:00:00\nORIGINATOR = ORBISCAN BENCH\n\n"
                "META_START\n";
        std::snprintf(buffer, sizeof buffer, "OBJECT_NAME = %s\nOBJECT_ID = BENCH-%s\n", name.c_str(), name.c_str());
        text += buffer;
        text += "CENTER_NAME = EARTH\nREF_FRAME = EME2000\nTIME_SYSTEM = UTC\n"
                "START_TIME = 2026-06-21T00:00:00.000\nSTOP_TIME = 2026-06-22T00:00:00.000\n"
                "INTERPOLATION = HERMITE\nINTERPOLATION_DEGREE = 5\nMETA_STOP\n\n";
        std::snprintf(buffer, sizeof buffer, "COMMENT Two-body orbit: a = %.1f km, e = 0, i = %.2f deg\n", a,
                      inclinationDegrees);
        text += buffer;
        for (int k = 0; k < lineCount; ++k) {
            const double t = 60.0 * k;
            const double u = u0 + n * t;
            const double c = std::cos(u);
            const double s = std::sin(u);
            const int day = 21 + k / 1440;
            const int minute = k % 1440;
            std::snprintf(buffer, sizeof buffer, "2026-06-%02dT%02d:%02d:00.000 %.6f %.6f %.6f %.9f %.9f %.9f\n", day,
                          minute / 60, minute % 60, a * (c * e1[0] + s * e2[0]), a * (c * e1[1] + s * e2[1]),
                          a * (c * e1[2] + s * e2[2]), speed * (-s * e1[0] + c * e2[0]),
                          speed * (-s * e1[1] + c * e2[1]), speed * (-s * e1[2] + c * e2[2]));
            text += buffer;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(text.data(), qint64(text.size()));
    }
};

} // namespace BenchSupport
