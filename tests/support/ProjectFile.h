#pragma once

#include <QDir>
#include <QFile>
#include <QString>

/*!
 * Writes a small project file for the shell's tests: the time span, one map application (id 3)
 * and its initial state, the sun and one body, Earth. \a state holds further state properties
 * (or replaces the projection: \a projection empty leaves "MapProjection" out); \a reference is
 * the "SceneReference" choice and \a earthContent what the Earth holds (a satellite whose main
 * component serves as the reference of the views other than the surface).
 */
struct ProjectFile
{
    QString projection = QStringLiteral("Equirectangular");
    QString state;
    QString application = QStringLiteral("<application id=\"3\" type=\"2\" name=\"Map\"/>");
    QString start = QStringLiteral("2026-03-20T00:00:00");
    QString end = QStringLiteral("2026-03-21T00:00:00");
    QString reference = QStringLiteral("<choice name=\"SceneReference\" type=\"2\" value=\"Default\"/>");
    QString earthContent;

    QString text() const
    {
        QString mapProjection;
        if (!projection.isEmpty())
            mapProjection = QStringLiteral("<choice name=\"MapProjection\" type=\"0\" value=\"%1\"/>").arg(projection);
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<project version=\"1\">\n"
                              "  <time start=\"%1\" end=\"%2\"/>\n"
                              "  %3\n"
                              "  <initialState>\n"
                              "    <state application=\"3\">\n"
                              "      %6\n"
                              "      %4\n"
                              "      <bool name=\"ProjectionOnHorizon\" value=\"true\"/>\n"
                              "      <double name=\"FieldOfView\" value=\"180\"/>\n"
                              "      %5\n"
                              "    </state>\n"
                              "  </initialState>\n"
                              "  <sky><sun name=\"Sun\" radius=\"695700\"/></sky>\n"
                              "  <body name=\"Earth\" radius=\"6378.137\">%7</body>\n"
                              "</project>\n")
            .arg(start, end, application, mapProjection, state, reference, earthContent);
    }

    //! Writes the file as \a name in \a dir and returns its path; empty on failure.
    QString write(const QDir& dir, const QString& name = QStringLiteral("project.xml")) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(text().toUtf8());
        return path;
    }
};
