#pragma once

#include <MyTime.h>

#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QString>

#include <vector>

namespace Orbiscan {
namespace Carto {

class Updatable;

/*!
 * The warnings that many entities would each give in one pass of the updater, said so that the
 * log stays readable: a constellation past the end of its orbit files would otherwise write a
 * line per satellite in the same second. The entities of a pass that give one warning (a kind
 * and a topic: no orbit data after the files' end, say) are gathered until the pass ends. Up to
 * `handful` of them say their own lines then, each the first time it has the warning; more say
 * one line for all of them (how many, the first `namesShown` names, what they share), when
 * some of them had not said it yet. So the line comes again when the set grows by an entity
 * new to it, and not while the same entities, or fewer of them, keep the warning. Outside a
 * pass an entity says its own line at once.
 *
 * Life: the updater owns one and marks its passes; entities reach it through the updater they
 * were initialised with. An entity that leaves the updater during a pass is dropped from what
 * the pass gathered. GUI thread.
 */
class PassWarnings
{
    Q_DECLARE_TR_FUNCTIONS(PassWarnings)

public:
    //! Up to so many entities with one warning in a pass say their own lines.
    static constexpr int handful = 5;
    //! The names that a line for many entities shows.
    static constexpr int namesShown = 3;

    //! What a kind of warning says, of one entity or of many; its entities are of one class.
    class Kind
    {
    public:
        virtual ~Kind() = default;
        //! The entity's name in a line for many.
        virtual QString nameOf(const Updatable* entity) const = 0;
        //! Whether \a entity has said \a topic already (each is said once); none by default.
        virtual bool said(const Updatable* entity, const QString& topic) const;
        //! \a entity has now said \a topic, on its own line or with others.
        virtual void markSaid(Updatable* entity, const QString& topic) const;
        //! The line of \a entity alone, at \a time.
        virtual QString ownLine(const Updatable* entity, const QString& topic, const MyTime& time) const = 0;
        /*!
         * The line for \a entities (more than a handful, in the order of the pass); \a time is
         * the first one's, \a names holds the first few names and how many are not named.
         */
        virtual QString groupLine(const std::vector<Updatable*>& entities, const QString& topic, const MyTime& time,
                                  const QString& names) const = 0;
    };

    PassWarnings() = default;
    PassWarnings(const PassWarnings&) = delete;
    PassWarnings& operator=(const PassWarnings&) = delete;

    /*!
     * \a entity has the warning of \a kind on \a topic at \a time (every pass in which it has it,
     * so that a pass knows them all): said when the pass ends, or at once outside a pass.
     */
    void add(const Kind& kind, const QString& topic, Updatable* entity, const MyTime& time);
    //! Drops \a entity from what the pass under way gathered.
    void forget(const Updatable* entity);

    //! Marks a pass of the updater for its life; the outermost says what the passes gathered.
    class Pass
    {
    public:
        explicit Pass(PassWarnings& warnings);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        PassWarnings& warnings_;
    };

private:
    //! The entities of one pass with one warning, in the order they came, and their instants.
    struct Group
    {
        const Kind* kind;
        QString topic;
        std::vector<Updatable*> entities;
        std::vector<MyTime> times;
    };
    //! Says the gathered warnings and forgets them.
    void sayGathered();
    void say(const Group& group) const;

    std::vector<Group> groups_;
    QHash<QPair<const Kind*, QString>, size_t> groupIndex_;
    int depth_ = 0;
};

} // namespace Carto
} // namespace Orbiscan
