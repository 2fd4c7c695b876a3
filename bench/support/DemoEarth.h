#pragma once

// The parts of a generated mission that the whole-program benchmarks share: the project's
// opening (time span of the demo's day, this application's entry, the equirectangular surface
// view of the Earth), the demo's Sun and Earth with the imagery the figures are measured with,
// two ground stations, and the rule that writes a mission once into a directory and reuses it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <functional>

namespace BenchSupport {
namespace DemoEarth {

//! The part of the demo mission from \a from up to the end of \a to.
inline QString demoPart(const QString& from, const QString& to)
{
    QFile file(QStringLiteral(ORBISCAN_TEST_DATA "/../../samples/demo/demo-mission.xml"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the demo mission");
    const QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf(from);
    const int end = text.indexOf(to, start);
    if (start < 0 || end < 0)
        qFatal("the demo mission has changed: %s not found", qPrintable(from));
    return text.mid(start, end + to.size() - start) + QLatin1Char('\n');
}

//! The project element's opening, the demo's day and the surface view of the Earth.
inline QString projectOpening(const QString& title)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project version=\"1\">\n"
                          "  <time start=\"2026-06-21T00:00:00\" end=\"2026-06-22T00:00:00\"/>\n"
                          "  <application id=\"1\" type=\"2\" name=\"Orbiscan\" titleIndex=\"0\"><title text=\"%1\"/>"
                          "</application>\n"
                          "  <initialState>\n    <state application=\"1\">\n"
                          "      <choice name=\"SceneReference\" type=\"2\" value=\"Earth\"/>\n"
                          "      <choice name=\"MapProjection\" type=\"0\" value=\"Equirectangular\"/>\n"
                          "      <bool name=\"ProjectionOnHorizon\" value=\"false\"/>\n"
                          "      <double name=\"FieldOfView\" value=\"90\"/>\n"
                          "    </state>\n  </initialState>\n")
        .arg(title);
}

/*!
 * The demo's Sun, and its Earth opened up to its layers, with the layers the figures were
 * measured with: the built-in picture under the local tile pyramid of the fetched imagery. The
 * Earth's element is left open for what it holds.
 */
inline QString skyAndEarth()
{
    QString earth = demoPart(QStringLiteral("<body name=\"Earth\""), QStringLiteral("<layers>"));
    earth += QStringLiteral("      <builtin name=\"Natural Earth II\" projection=\"Equirectangular\"/>\n"
                            "      <localTiles name=\"Natural Earth II tiles\" path=\"" ORBISCAN_NE2_DIR
                            "/local\" projection=\"Equirectangular\"/>\n    </layers>\n");
    return QStringLiteral("<sky>\n") + demoPart(QStringLiteral("<sun "), QStringLiteral("</sun>")) +
           QStringLiteral("</sky>\n") + earth;
}

//! Two ground stations of the Earth, each with its antenna; hidden until the broker shows them.
inline QString groundStations()
{
    return QStringLiteral(
        "    <groundStation name=\"Kourou\" latitude=\"5.2\" longitude=\"-52.8\" altitude=\"12\">\n"
        "      <icon alignment=\"1\"><shape symbol=\"square\" color=\"#ff8800\" size=\"10\"/></icon>\n"
        "      <mainSensor name=\"Antenna\" aperture=\"2\" azimuthMin=\"0\" azimuthMax=\"6.283185307179586\"\n"
        "                  elevationMin=\"0.0872664626\" elevationMax=\"1.5707963\" fixedAltitude=\"550\"/>\n"
        "    </groundStation>\n"
        "    <groundStation name=\"Svalbard\" latitude=\"78.23\" longitude=\"15.39\">\n"
        "      <icon alignment=\"1\"><shape symbol=\"square\" color=\"#40c0ff\" size=\"10\"/></icon>\n"
        "      <mainSensor name=\"Dish\" aperture=\"2\" azimuthMin=\"0\" azimuthMax=\"6.283185307179586\"\n"
        "                  elevationMin=\"0.0872664626\" elevationMax=\"1.5707963\" fixedAltitude=\"550\"/>\n"
        "    </groundStation>\n");
}

/*!
 * Answers \a directory's project file "<name>", written by \a write (given the directory) unless
 * a run of the same \a version left it there: the version stamp is written last, so a run cut
 * short writes the mission again.
 */
inline QString writeOnce(const QString& directory, const QString& name, const QByteArray& version,
                         const std::function<void(const QDir&, const QString&)>& write)
{
    const QDir dir(directory);
    const QString project = dir.filePath(name);
    const QString stamp = dir.filePath(QStringLiteral("VERSION"));
    {
        QFile written(stamp);
        if (QFile::exists(project) && written.open(QIODevice::ReadOnly) && written.readAll() == version)
            return project;
    }
    QDir().mkpath(directory);
    QFile::remove(stamp);
    write(dir, project);
    QFile written(stamp);
    if (written.open(QIODevice::WriteOnly | QIODevice::Truncate))
        written.write(version);
    return project;
}

//! Writes \a text into \a path, or ends the run.
inline void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        qFatal("cannot write the benchmark project %s", qPrintable(path));
    file.write(text.toUtf8());
}

} // namespace DemoEarth
} // namespace BenchSupport
