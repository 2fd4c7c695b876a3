#pragma once

#include <QString>
#include <QVector>

/*!
 * \brief A script for the stand-in broker: lines to send, each after its delay.
 *
 * One entry per line of the file: the delay in milliseconds after the previous entry (or after
 * the start), one or more blanks, then the line to send, as it goes on the wire. Blank lines
 * and lines starting with '#' are skipped.
 */
class BrokerScript
{
public:
    struct Entry
    {
        int delayMs = 0;
        QString line;
    };

    /*!
     * \brief Reads a script file.
     * \throws MyException naming the file, and the line for a malformed entry
     */
    static BrokerScript fromFile(const QString& path);
    /*!
     * \brief Reads a script from its text; \a origin names it in error messages.
     * \throws MyException naming the origin and the line for a malformed entry
     */
    static BrokerScript fromText(const QString& text, const QString& origin);

    const QVector<Entry>& entries() const { return entries_; }

private:
    QVector<Entry> entries_;
};
