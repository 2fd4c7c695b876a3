/*
 * Turns the text tokens of one broker line into typed values in two passes. check() tries every
 * expected kind through converts() and stops at the first failure with a warning; the accessors
 * then convert the same tokens again, this time without reporting errors. The accessors index the
 * list directly, so hasAtLeast() has to succeed before check(), and check() before any accessor.
 * The range tests within() and realWithin() build on the accessors and so come last.
 */
#include "App/BrokerArguments.h"

#include "App/TimeLoop.h"

#include <QDebug>

#include <cmath>

namespace Orbiscan {
namespace App {

BrokerArguments::BrokerArguments(const QString& key, const QStringList& tokens)
    : key_(key)
    , tokens_(tokens)
{
}

double BrokerArguments::toFiniteReal(const QString& token, bool* ok)
{
    bool parsed = false;
    const double value = token.toDouble(&parsed);
    const bool finite = parsed && std::isfinite(value);
    if (ok)
        *ok = finite;
    return finite ? value : 0.0;
}

bool BrokerArguments::converts(const QString& token, Kind kind) const
{
    // Text, Flag and Rest leave this true, since any token suits them. A flag of "TRUE" or "1"
    // therefore passes and is later read as false.
    bool ok = true;
    switch (kind) {
    case Real:
        toFiniteReal(token, &ok);
        break;
    case Integer:
        token.toInt(&ok, 10);
        break;
    case UnsignedInteger:
        // A minus sign, even of "-0", makes no unsigned number.
        token.toUInt(&ok, 10);
        break;
    case Colour:
        ok = QColor::isValidColor(token);
        break;
    case Text:
    case Flag:
    case Rest:
        break;
    }
    return ok;
}

bool BrokerArguments::check(const QVector<Kind>& kinds, int first) const
{
    for (int i = 0; i < kinds.size(); ++i) {
        const Kind kind = kinds.at(i);
        // Rest ends the check before its index is formed, as there may be no token at that place.
        if (kind == Rest)
            return true;
        const int index = first + i;
        Q_ASSERT(index < tokens_.size());
        if (!converts(tokens_.at(index), kind)) {
            warnNotA(index, kind);
            return false;
        }
    }
    return true;
}

bool BrokerArguments::hasAtLeast(int minimum) const
{
    if (tokens_.size() >= minimum)
        return true;
    // The multi-argument arg() fills all places in one pass, so a "%1" inside the broker's own
    // text is not replaced in turn.
    qWarning().noquote() << TimeLoop::tr("Bad %1 message (%2) : %3 args expected, got %4.")
                                .arg(key_, joined(), QString::number(minimum), QString::number(tokens_.size()));
    return false;
}

bool BrokerArguments::within(int index, qint64 minimum, qint64 maximum) const
{
    const qint64 value = integer(index);
    if (value >= minimum && value <= maximum)
        return true;
    warnOutside(index, QString::number(minimum), QString::number(maximum));
    return false;
}

bool BrokerArguments::realWithin(int index, double minimum, double maximum) const
{
    const double value = real(index);
    if (value >= minimum && value <= maximum)
        return true;
    // Seventeen significant digits identify a double exactly, so the limit shown is the limit
    // compared.
    warnOutside(index, QString::number(minimum, 'g', 17), QString::number(maximum, 'g', 17));
    return false;
}

void BrokerArguments::warnOutside(int index, const QString& minimum, const QString& maximum) const
{
    qWarning().noquote() << TimeLoop::tr("Bad %1 message (%2) : argument %3 (%4) is outside %5 to %6.")
                                .arg(key_, joined(), QString::number(index), tokens_.at(index), minimum, maximum);
}

void BrokerArguments::warnNotA(int index, Kind kind) const
{
    QString what;
    switch (kind) {
    case Integer:
        what = TimeLoop::tr("an integer");
        break;
    case UnsignedInteger:
        what = TimeLoop::tr("an unsigned integer");
        break;
    case Colour:
        what = TimeLoop::tr("a colour");
        break;
    // Only Real gets here from check(), as the kinds without a case cannot fail.
    default:
        what = TimeLoop::tr("a number");
        break;
    }
    qWarning().noquote() << TimeLoop::tr("Bad %1 message (%2) : argument %3 (%4) is not %5.")
                                .arg(key_, joined(), QString::number(index), tokens_.at(index), what);
}

QString BrokerArguments::text(int index) const
{
    return tokens_.at(index);
}

bool BrokerArguments::flag(int index) const
{
    return tokens_.at(index) == QLatin1String("true");
}

double BrokerArguments::real(int index) const
{
    return toFiniteReal(tokens_.at(index), nullptr);
}

int BrokerArguments::integer(int index) const
{
    return tokens_.at(index).toInt(nullptr, 10);
}

uint BrokerArguments::unsignedInteger(int index) const
{
    return tokens_.at(index).toUInt(nullptr, 10);
}

QColor BrokerArguments::colour(int index) const
{
    QColor colour;
    colour.setNamedColor(tokens_.at(index));
    return colour;
}

QStringList BrokerArguments::rest(int index) const
{
    // mid() gives an empty list when index equals the token count, which is how an absent Rest
    // reads.
    return tokens_.mid(index);
}

QString BrokerArguments::joined() const
{
    return tokens_.join(QLatin1Char(' '));
}

} // namespace App
} // namespace Orbiscan
