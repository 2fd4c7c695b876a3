/*
 * Splits a line in one pass, with one flag for being inside quotes and one for having a token
 * open.
 */
#include "StringTools.h"

#include "MyException.h"

#include <QCoreApplication>

QStringList smartSplit(const QString& line)
{
    QStringList tokens;
    QString current;
    bool inToken = false;
    bool inQuotes = false;
    for (const QChar c : line) {
        if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                current.append(c);
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            // Set by the quote itself, so that "" still yields a token; testing current for
            // emptiness would lose it.
            inToken = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inToken) {
                tokens.append(current);
                current.clear();
                inToken = false;
            }
        } else {
            current.append(c);
            inToken = true;
        }
    }
    if (inQuotes)
        throw MyException(QCoreApplication::translate("QObject", "Unclosed quote in: %1").arg(line));
    // The last token has no blank after it to close it.
    if (inToken)
        tokens.append(current);
    return tokens;
}
