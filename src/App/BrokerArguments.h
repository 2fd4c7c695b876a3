#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Orbiscan {
namespace App {

/*!
 * \brief The tokens of one broker command, read by kind.
 *
 * The parser first checks every value a command reads (check()); a value that does not
 * convert refuses the whole line with a warning naming the key, the line, the token and the
 * kind, so that no receiver ever gets a made-up 0 or an invalid colour. The accessors then read
 * the checked tokens. Tokens are numbered from 0 as on the line ("CMD", the group, the word,
 * then the values).
 *
 * Warnings are translated in the time loop's context, since they are the parser's.
 */
class BrokerArguments
{
public:
    //! How a command reads one of its tokens.
    enum Kind {
        Text,            //!< the token unchanged
        Flag,            //!< true exactly for "true"
        Real,            //!< a finite double ("nan" and "inf" are not numbers)
        Integer,         //!< a 32-bit signed integer, base 10
        UnsignedInteger, //!< a 32-bit unsigned integer, base 10
        Colour,          //!< a colour name or hexadecimal form
        Rest             //!< every token from here to the end, possibly none
    };

    //! \a key names the command in warnings; \a tokens must outlive the arguments.
    BrokerArguments(const QString& key, const QStringList& tokens);

    const QString& key() const { return key_; }
    const QStringList& tokens() const { return tokens_; }
    int count() const { return tokens_.size(); }

    /*!
     * \brief Checks that tokens \a first, \a first + 1, ... convert to \a kinds, in order.
     * \return false, after the warning for the first that does not, else true
     */
    bool check(const QVector<Kind>& kinds, int first = 3) const;
    //! \brief False, after the generic count warning, when the line has fewer than \a minimum tokens.
    bool hasAtLeast(int minimum) const;
    //! \brief False, after the range warning, when integer(index) lies outside \a minimum to \a maximum.
    bool within(int index, qint64 minimum, qint64 maximum) const;
    //! \brief The same for real(index).
    bool realWithin(int index, double minimum, double maximum) const;
    //! \brief Logs that token \a index is not of \a kind.
    void warnNotA(int index, Kind kind) const;

    QString text(int index) const;
    bool flag(int index) const;
    double real(int index) const;
    int integer(int index) const;
    uint unsignedInteger(int index) const;
    QColor colour(int index) const;
    QStringList rest(int index) const;

    //! \brief \a token as a finite double; \a ok false (and 0) for anything else.
    static double toFiniteReal(const QString& token, bool* ok);

private:
    bool converts(const QString& token, Kind kind) const;
    void warnOutside(int index, const QString& minimum, const QString& maximum) const;
    QString joined() const;

    QString key_;
    const QStringList& tokens_;
};

} // namespace App
} // namespace Orbiscan
