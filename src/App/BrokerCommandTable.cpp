/*
 * Stores and finds the commands of one group: rows lie in a vector in the order added, and a hash
 * maps each word to its row's position. Positions stay valid when the vector grows, whereas a
 * pointer from find() would not.
 */
#include "App/BrokerCommandTable.h"

namespace Orbiscan {
namespace App {

BrokerCommandTable::BrokerCommandTable(const QString& group)
    : group_(group)
{
}

BrokerCommandTable::~BrokerCommandTable() = default;

const BrokerCommandTable::Command* BrokerCommandTable::find(const QString& word) const
{
    const auto it = byWord_.constFind(word);
    return it == byWord_.constEnd() ? nullptr : &commands_.at(it.value());
}

void BrokerCommandTable::add(const QString& word, int minimum, const QVector<BrokerArguments::Kind>& values,
                             Emitter emitter)
{
    Q_ASSERT(!byWord_.contains(word));
    // The size before the append is the new row's index, so this precedes it.
    byWord_.insert(word, commands_.size());
    commands_.append(Command{word, group_ + QLatin1Char(' ') + word, minimum, values, emitter});
}

void BrokerCommandTable::addWithoutKey(const QString& word, Emitter emitter)
{
    Q_ASSERT(!byWord_.contains(word));
    byWord_.insert(word, commands_.size());
    commands_.append(Command{word, QString(), 3, {}, emitter});
}

} // namespace App
} // namespace Orbiscan
