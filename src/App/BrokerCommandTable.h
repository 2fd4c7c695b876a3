#pragma once

#include "App/BrokerArguments.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace Orbiscan {
namespace App {

class TimeLoop;

/*!
 * \brief The commands of one broker group ("CMD STRUCT", "CMD PROP", ...), as a table.
 *
 * Each row holds the command word (token 2), the key the parser asks the whitelist for (the
 * group and the word; empty for the few commands acted on as soon as the group passed its
 * checks), the least number of tokens, the kinds of the values from token 3 on, and the
 * emitter that raises the time loop's signal. The parser checks the key, the count and the
 * kinds before it calls the emitter, so an emitter only adds what is particular to its
 * command (ranges, splitting, a reply line).
 *
 * Tables are filled by the constructors of the group classes and never change afterwards.
 */
class BrokerCommandTable
{
public:
    using Emitter = void (*)(TimeLoop& loop, const BrokerArguments& arguments);

    struct Command
    {
        QString word;
        QString key;
        int minimum = 3;
        QVector<BrokerArguments::Kind> values;
        Emitter emitter = nullptr;
    };

    //! \a group is the key of the group, "CMD " and the group's word.
    explicit BrokerCommandTable(const QString& group);
    virtual ~BrokerCommandTable();

    const QString& group() const { return group_; }
    //! The commands in the order the parser tests them.
    const QVector<Command>& commands() const { return commands_; }
    //! The command of \a word (exact, case-sensitive), or null.
    const Command* find(const QString& word) const;

protected:
    //! Adds a command whose key is the group, a blank and \a word.
    void add(const QString& word, int minimum, const QVector<BrokerArguments::Kind>& values, Emitter emitter);
    //! Adds a command without a key of its own: it reads no value.
    void addWithoutKey(const QString& word, Emitter emitter);

private:
    QString group_;
    QVector<Command> commands_;
    QHash<QString, int> byWord_;
};

} // namespace App
} // namespace Orbiscan
