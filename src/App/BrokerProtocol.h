#pragma once

#include "Carto/UpdatableMode.h"

#include <QSet>
#include <QString>

namespace Orbiscan {
namespace App {

/*!
 * \brief The fixed list of broker message keys that the line parser accepts.
 *
 * A key is the first one, two or three words of a broker line joined by single blanks
 * ("TIME", "CMD STRUCT", "CMD STRUCT TrackVisible"). The parser asks before it acts on a
 * message; the whitelist only answers. The set is filled once by the constructor and never
 * changes, so it may be read without a lock.
 *
 * The controller creates one whitelist per process and hands it to the time loop, which
 * keeps a pointer to it but does not own it.
 */
class BrokerProtocol
{
public:
    /*!
     * \param mode the map mode from the command line. Every mode gets the same keys; the mode is
     * taken for the controller's sake.
     */
    explicit BrokerProtocol(Carto::UpdatableMode mode);
    virtual ~BrokerProtocol();

    //! \brief True when \a key is an accepted key: exact, case-sensitive, whole text.
    virtual bool accepts(const QString& key) const;

private:
    QSet<QString> messageTypes_;
};

} // namespace App
} // namespace Orbiscan
