#pragma once

// The check every broker command word passes, shared by the tests of the four command tables:
// the good line gives its one signal, a line one token short gives the count warning, and a line
// whose key the protocol refuses gives the refusal (a command without a key, minimum 0, is
// never asked about).

#include "MessageLog.h"
#include "ParsingTimeLoop.h"
#include "SignalRecorder.h"

#include <StringTools.h>

#include <QtTest>

//! Runs the current row (columns "line", "minimum", "signal") of a table of \a group
//! ("CMD STRUCT ", "CMD PROP ", ...).
inline void checkCommandWord(const QString& group)
{
    QFETCH(QString, line);
    QFETCH(int, minimum);
    QFETCH(QString, signal);

    const QStringList tokens = smartSplit(line);
    const QString key = group + tokens.at(2);
    MessageLog log;
    {
        ParsingTimeLoop loop;
        SignalRecorder recorder(&loop);
        loop.line(line);
        QCOMPARE(recorder.take(), QStringList{signal});
        QCOMPARE(log.warnings(), QStringList{});

        if (minimum > 3) {
            const QStringList shortTokens = tokens.mid(0, minimum - 1);
            loop.line(brokerLine(shortTokens));
            QCOMPARE(recorder.take(), QStringList{});
            QCOMPARE(log.warnings(), QStringList{QStringLiteral("Bad %1 message (%2) : %3 args expected, got %4.")
                                                     .arg(key, shortTokens.join(QLatin1Char(' ')))
                                                     .arg(minimum)
                                                     .arg(minimum - 1)});
        }
    }
    log.clear();
    // A command without a key is never asked about, so refusing its would-be key changes nothing.
    ParsingTimeLoop refusing({key});
    SignalRecorder recorder(&refusing);
    refusing.line(line);
    if (minimum == 0) {
        QCOMPARE(recorder.take(), QStringList{signal});
        QCOMPARE(log.warnings(), QStringList{});
    } else {
        QCOMPARE(recorder.take(), QStringList{});
        QCOMPARE(log.warnings(),
                 QStringList{QStringLiteral("Bad message (%1) : refused by current protocol.").arg(key)});
    }
}

//! Runs the current row (columns "line", "emitted", "warnings") of a table of edge cases: the
//! line gives exactly these signals and these warnings.
inline void checkLineOutcome()
{
    QFETCH(QString, line);
    QFETCH(QStringList, emitted);
    QFETCH(QStringList, warnings);

    ParsingTimeLoop loop;
    SignalRecorder recorder(&loop);
    MessageLog log;
    loop.line(line);
    QCOMPARE(recorder.take(), emitted);
    QCOMPARE(log.warnings(), MessageLog::plain(warnings));
}
