#pragma once

#include <QString>
#include <QStringList>

/*!
 * \brief Splits \a line into tokens at runs of blanks (spaces and tabs).
 *
 * A double-quoted run is part of one token, without its quotes, so "a b" is one token and
 * "" is an empty token; quotes next to other characters join them (x"y z" is "xy z").
 * There are no escapes.
 * \throws MyException when a quote is not closed
 */
QStringList smartSplit(const QString& line);
