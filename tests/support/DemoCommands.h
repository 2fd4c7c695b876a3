#pragma once

// The demo mission (samples/demo) as `make demo` plays it: where it is, and the lines of its
// command file that scripts/demo.sh sends to a view of one mode.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdlib>

namespace DemoCommands {

inline QString directory()
{
    return QStringLiteral(ORBISCAN_TEST_DATA "/../../samples/demo");
}

inline QString missionPath()
{
    return directory() + QStringLiteral("/demo-mission.xml");
}

/*!
 * The lines of the demo's command file that go to a view of \a mode, as scripts/demo.sh sends
 * them: no comments or blank lines, and a line that starts with modes in brackets only for those.
 */
inline QStringList lines(const QString& mode)
{
    QFile in(directory() + QStringLiteral("/demo-commands.txt"));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the demo's commands");
    QStringList result;
    QTextStream text(&in);
    const QRegularExpression modes(QStringLiteral("^\\[([^\\]]*)\\] (.*)$"));
    while (!text.atEnd()) {
        QString line = text.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch match = modes.match(line);
        if (match.hasMatch()) {
            if (!match.captured(1).split(QLatin1Char(' ')).contains(mode))
                continue;
            line = match.captured(2);
        }
        result << line;
    }
    return result;
}

} // namespace DemoCommands
