/*
 * Checks how PassWarnings gathers the warnings added during a pass and says them when the pass
 * ends. Up to five entities with the same loss get a line each, while six share one line with a
 * count and a few names. The fixture supplies a Kind that words the lines and records in each
 * entity which topics were said, so repeats stay silent across passes. The tests add warnings
 * under a Pass guard, whose scope marks the pass, and compare the lines that MessageLog collected
 * with the expected ones.
 */
#include "Carto/PassWarnings.h"
#include "Carto/Updatable.h"
#include "Carto/UpdateTrigger.h"

#include "MessageLog.h"

#include <QtTest>

#include <map>
#include <memory>
#include <vector>

using namespace Orbiscan;
using Carto::PassWarnings;

namespace {

// An entity named E1, E2... that says each topic once.
class Entity : public Carto::Updatable
{
public:
    explicit Entity(int number)
        : name(QStringLiteral("E%1").arg(number))
    {
    }
    void init(Graphics::Scene*, Carto::Updater*) override {}
    Carto::UpdateTrigger getUpdateTrigger(Carto::UpdatableMode) const override { return Carto::TimeTrigger; }
    // The trigger and the flags only satisfy the interface: the tests hand entities straight to
    // PassWarnings and register none with an updater.
    int getUpdateFlags(Carto::UpdatableMode) const override { return 0; }

    QString name;
    // Topics already said for this entity. The set lives here and not in the Kind, so it lasts
    // from one pass to the next for as long as the entity does.
    QSet<QString> said;
};

// Holds no state of its own: names and said topics are read from the entity and written to it, so
// one const object can serve many entities and passes.
class Lost : public PassWarnings::Kind
{
public:
    QString nameOf(const Carto::Updatable* entity) const override { return of(entity)->name; }
    bool said(const Carto::Updatable* entity, const QString& topic) const override
    {
        return of(entity)->said.contains(topic);
    }
    void markSaid(Carto::Updatable* entity, const QString& topic) const override
    {
        static_cast<Entity*>(entity)->said.insert(topic);
    }
    QString ownLine(const Carto::Updatable* entity, const QString& topic, const MyTime& time) const override
    {
        return QStringLiteral("%1 lost %2 at %3").arg(of(entity)->name, topic, time.toString());
    }
    QString groupLine(const std::vector<Carto::Updatable*>& entities, const QString& topic, const MyTime& time,
                      const QString& names) const override
    {
        // The count fills %1 first, then the three-argument call fills %2 to %4 in one go. The
        // names arrive already shortened, as in "E1, E2, E3 and 3 more".
        return QStringLiteral("%1 lost %2 at %3 (%4)").arg(entities.size()).arg(topic, time.toString(), names);
    }

private:
    // The cast is unchecked, so only Entity objects may be added under this kind.
    static const Entity* of(const Carto::Updatable* entity) { return static_cast<const Entity*>(entity); }
};

MyTime at(int seconds)
{
    return MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:00:00")) +
           MyDuration(double(seconds), MyDuration::SECOND);
}

// New entities E<from> to E<to> that lose their orbit.
struct Losses
{
    PassWarnings warnings;
    const Lost kind;
    // Warnings are added with raw pointers to the entities. Holding each through a unique_ptr
    // keeps its address fixed when the vector grows.
    std::vector<std::unique_ptr<Entity>> entities;

    // Both ends are included, and each call makes new entities, even for numbers used before. The
    // time stays at(0), so the lines expected from these entities all carry midnight.
    void lose(int from, int to)
    {
        for (int i = from; i <= to; ++i) {
            entities.push_back(std::make_unique<Entity>(i));
            warnings.add(kind, QStringLiteral("orbit"), entities.back().get(), at(0));
        }
    }
};

} // namespace

class TestPassWarnings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passes_data();
    void passes();
    void saidAtOnceOutsideAPass();
    void nestedPassesSayAtTheOutermostEnd();
    void entityGoneDuringAPassIsDropped();
};

using Passes = QVector<QVector<int>>; // per pass, the entities that lose "orbit"

// Pass number p, counted from 0, runs at second p, so the time in an expected line tells which
// pass said it.
void TestPassWarnings::passes_data()
{
    QTest::addColumn<Passes>("passes");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("a handful: a line each, once")
        << Passes{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}
        << QStringList{"E1 lost orbit at 2024-01-01T00:00:00.000Z", "E2 lost orbit at 2024-01-01T00:00:00.000Z",
                       "E3 lost orbit at 2024-01-01T00:00:00.000Z", "E4 lost orbit at 2024-01-01T00:00:00.000Z",
                       "E5 lost orbit at 2024-01-01T00:00:00.000Z"};
    QTest::newRow("six: one line, not again for the same or fewer")
        << Passes{{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {2, 3}, {1, 2, 3, 4, 5, 6}}
        << QStringList{"6 lost orbit at 2024-01-01T00:00:00.000Z (E1, E2, E3 and 3 more)"};
    QTest::newRow("again when a new one joins, with all of them")
        << Passes{{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}}
        << QStringList{"6 lost orbit at 2024-01-01T00:00:00.000Z (E1, E2, E3 and 3 more)",
                       "7 lost orbit at 2024-01-01T00:00:01.000Z (E1, E2, E3 and 4 more)"};
    // E6 was only among the "3 more" of the group line, yet it counts as said. The second pass
    // therefore speaks of E7 alone.
    QTest::newRow("a handful after a group: only those not named yet")
        << Passes{{1, 2, 3, 4, 5, 6}, {6, 7}}
        << QStringList{"6 lost orbit at 2024-01-01T00:00:00.000Z (E1, E2, E3 and 3 more)",
                       "E7 lost orbit at 2024-01-01T00:00:01.000Z"};
    // Only four entities are new in the second pass, but six lose the orbit in it. The choice of a
    // group line goes by all six, and E1 and E2 are named again.
    QTest::newRow("a handful, then more with them")
        << Passes{{1, 2}, {1, 2, 3, 4, 5, 6}}
        << QStringList{"E1 lost orbit at 2024-01-01T00:00:00.000Z", "E2 lost orbit at 2024-01-01T00:00:00.000Z",
                       "6 lost orbit at 2024-01-01T00:00:01.000Z (E1, E2, E3 and 3 more)"};
    // Ten additions make five distinct entities, which stays within the limit for separate lines.
    QTest::newRow("an entity twice in a pass counts once")
        << Passes{{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}}
        << QStringList{"E1 lost orbit at 2024-01-01T00:00:00.000Z", "E2 lost orbit at 2024-01-01T00:00:00.000Z",
                       "E3 lost orbit at 2024-01-01T00:00:00.000Z", "E4 lost orbit at 2024-01-01T00:00:00.000Z",
                       "E5 lost orbit at 2024-01-01T00:00:00.000Z"};
}

void TestPassWarnings::passes()
{
    QFETCH(Passes, passes);
    QFETCH(QStringList, said);
    // Keeps one Entity per number across the passes, so what was said of it in one pass is still
    // known in the next.
    std::map<int, std::unique_ptr<Entity>> entities;
    PassWarnings warnings;
    const Lost kind;
    MessageLog log;
    for (int p = 0; p < passes.size(); ++p) {
        const int before = log.warnings().size();
        // The guard lives for one turn of the loop: its destructor ends the pass, after the
        // comparison at the bottom of the body.
        const PassWarnings::Pass pass(warnings);
        for (int number : passes[p]) {
            std::unique_ptr<Entity>& entity = entities[number];
            if (!entity)
                entity = std::make_unique<Entity>(number);
            warnings.add(kind, QStringLiteral("orbit"), entity.get(), at(p));
        }
        // Said once the pass ends.
        QCOMPARE(log.warnings().size(), before);
    }
    QCOMPARE(log.warnings(), said);
}

void TestPassWarnings::saidAtOnceOutsideAPass()
{
    PassWarnings warnings;
    const Lost kind;
    Entity one(1);
    MessageLog log;
    warnings.add(kind, QStringLiteral("orbit"), &one, at(0));
    QCOMPARE(log.warnings(), QStringList{"E1 lost orbit at 2024-01-01T00:00:00.000Z"});
    // The orbit was already said for this entity, so the later time brings no second line. The
    // attitude is a topic of its own and is said.
    warnings.add(kind, QStringLiteral("orbit"), &one, at(1));
    warnings.add(kind, QStringLiteral("attitude"), &one, at(2));
    QCOMPARE(log.warnings(), (QStringList{"E1 lost orbit at 2024-01-01T00:00:00.000Z",
                                          "E1 lost attitude at 2024-01-01T00:00:02.000Z"}));
}

void TestPassWarnings::nestedPassesSayAtTheOutermostEnd()
{
    Losses losses;
    MessageLog log;
    {
        const PassWarnings::Pass outer(losses.warnings);
        losses.lose(1, 3);
        {
            const PassWarnings::Pass inner(losses.warnings);
            losses.lose(4, 6);
        }
        // The inner guard is gone by now, but the outer one still holds the warnings back. Had the
        // inner end said them, the two threes would never have met in one line of six.
        QCOMPARE(log.warnings(), QStringList());
    }
    QCOMPARE(log.warnings(), QStringList{"6 lost orbit at 2024-01-01T00:00:00.000Z (E1, E2, E3 and 3 more)"});
}

void TestPassWarnings::entityGoneDuringAPassIsDropped()
{
    Losses losses;
    MessageLog log;
    {
        const PassWarnings::Pass pass(losses.warnings);
        losses.lose(1, 6);
        // Gone before the pass ends: it is neither named nor counted (nor touched).
        losses.warnings.forget(losses.entities[1].get());
        // Destroyed only after forget, because the pass still held a raw pointer to it. Index 1 is
        // E2, and its loss brings the six down to five, so the rest get separate lines instead of
        // a group line.
        losses.entities[1].reset();
    }
    QCOMPARE(log.warnings(),
             (QStringList{"E1 lost orbit at 2024-01-01T00:00:00.000Z", "E3 lost orbit at 2024-01-01T00:00:00.000Z",
                          "E4 lost orbit at 2024-01-01T00:00:00.000Z", "E5 lost orbit at 2024-01-01T00:00:00.000Z",
                          "E6 lost orbit at 2024-01-01T00:00:00.000Z"}));
}

QTEST_GUILESS_MAIN(TestPassWarnings)
#include "tst_PassWarnings.moc"
