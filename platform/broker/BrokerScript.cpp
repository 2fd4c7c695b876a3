/*
 * Reads a script into a list of delays and lines, refusing the whole text at the first malformed
 * entry. Reading a file only adds the loading; the parsing is shared.
 */
#include "BrokerScript.h"

#include <MyException.h>

#include <QFile>
#include <QRegularExpression>

BrokerScript BrokerScript::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MyException(QStringLiteral("Cannot read the script %1: %2").arg(path, file.errorString()));
    return fromText(QString::fromLatin1(file.readAll()), path);
}

BrokerScript BrokerScript::fromText(const QString& text, const QString& origin)
{
    // For "250  TIME 5" the delay is 250 and the line "TIME 5"; blanks inside the line are kept.
    static const QRegularExpression entryForm(QStringLiteral("^\\s*(\\d+)\\s+(\\S.*?)\\s*$"));
    BrokerScript script;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = entryForm.match(trimmed);
        bool ok = false;
        const int delay = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        // Also catches a delay of digits only that is too large for an int.
        if (!ok)
            throw MyException(QStringLiteral("%1:%2: expected a delay in milliseconds, then the line to send")
                                  .arg(origin, QString::number(i + 1)));
        script.entries_.append(Entry{delay, m.captured(2)});
    }
    return script;
}
