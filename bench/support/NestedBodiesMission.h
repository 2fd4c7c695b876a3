#pragma once

// A deeply nested mission for the whole program's start: the demo's Sun and Earth (the surface
// view of the Earth with its imagery) and two ground stations, with bodies nested one in the
// other as deep as asked under the Earth. Each nested body has an icon with its label and a
// track, in catalogue ephemeris, so each is placed, drawn and tracked as the Earth's moons are.
// Written once into the build tree and reused, as the Walker missions are.

#include "support/DemoEarth.h"

#include <QString>

namespace BenchSupport {

struct NestedBodiesMission
{
    int depth = 1000;

    static QString bodyName(int level) { return QStringLiteral("b%1").arg(level); }

    //! Where the benchmarks keep this mission: the build tree's bench/nested-<depth>.
    QString directory() const { return QStringLiteral(ORBISCAN_BINARY_DIR "/bench/nested-%1").arg(depth); }

    //! Writes the project into \a directory unless a run of the same depth left it; its path.
    QString write(const QString& directory) const
    {
        const QByteArray version = QStringLiteral("nested bodies %1 deep, v1").arg(depth).toLatin1();
        return DemoEarth::writeOnce(
            directory, QStringLiteral("nested-mission.xml"), version, [this](const QDir&, const QString& project) {
                QString bodies;
                for (int i = 0; i < depth; ++i)
                    bodies += QStringLiteral("<body name=\"%1\" kind=\"2\" radius=\"1\" ephemeris=\"1\">"
                                             "<icon alignment=\"4\"><shape symbol=\"circle\" "
                                             "color=\"#cccccc\" size=\"6\"/></icon>"
                                             "<track color=\"#888888\" style=\"2\" width=\"1\"/>\n")
                                  .arg(bodyName(i));
                for (int i = 0; i < depth; ++i)
                    bodies += QStringLiteral("</body>\n");
                DemoEarth::writeText(project, DemoEarth::projectOpening(QStringLiteral("Nesting benchmark")) +
                                                  DemoEarth::skyAndEarth() + DemoEarth::groundStations() + bodies +
                                                  QStringLiteral("  </body>\n</project>\n"));
            });
    }
};

} // namespace BenchSupport
