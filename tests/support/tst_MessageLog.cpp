// The message log of the tests, with messages from other threads while logs come and go (a
// texture decode in the worker pool warns when it ends, whether or not the test's log is still
// there).

#include "MessageLog.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

class TestMessageLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void collectsByType();
    void threadsLogWhileLogsComeAndGo();
};

void TestMessageLog::collectsByType()
{
    MessageLog log;
    qWarning("first");
    qCritical("second");
    qWarning("third");
    QCOMPARE(log.warnings(), (QStringList{"first", "third"}));
    QCOMPARE(log.criticals(), QStringList{"second"});
    log.clear();
    QCOMPARE(log.warnings(), QStringList());
}

void TestMessageLog::threadsLogWhileLogsComeAndGo()
{
    // Each thread warns without pause until told to stop; meanwhile logs are made and ended
    // one after the other. Each log holds its own message and nothing written into a log
    // that had gone (a log written into as it is destroyed corrupts the heap).
    struct Threads
    {
        std::atomic<bool> stop{false};
        std::atomic<int> logged{0};
        std::vector<std::unique_ptr<QThread>> threads;
        // Muted between the logs: the threads' warnings would flood the test's output.
        QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        ~Threads()
        {
            stop = true;
            for (auto& thread : threads)
                thread->wait();
            qInstallMessageHandler(before);
        }
    } warning;
    for (int i = 0; i < 4; ++i) {
        warning.threads.emplace_back(QThread::create([&warning] {
            while (!warning.stop.load()) {
                qWarning("from a thread");
                ++warning.logged;
            }
        }));
        warning.threads.back()->start();
    }
    for (int round = 0; round < 3000 || warning.logged.load() < 3000; ++round) {
        auto log = std::make_unique<MessageLog>();
        qCritical("round %d", round);
        QCOMPARE(log->criticals(), QStringList{QStringLiteral("round %1").arg(round)});
        for (const QString& text : log->warnings())
            QCOMPARE(text, QStringLiteral("from a thread"));
    }
}

QTEST_MAIN(TestMessageLog)
#include "tst_MessageLog.moc"
