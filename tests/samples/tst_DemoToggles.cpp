// The window's satellite and ground-station toggles (Ctrl+S, Ctrl+G) on the demo mission as
// `make demo` shows it: the stand-in broker passes on the demo's own commands to the map window,
// the keys are pressed on the window, and two presses give back the picture the map showed.

#include "App/CommandLine.h"
#include "App/MainWindow.h"
#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "BrokerProcess.h"
#include "Deadline.h"
#include "DemoCommands.h"
#include "ProgramRun.h"

#include <QThreadPool>
#include <QtTest>

#include <memory>

using Orbiscan::App::MainWindow;

namespace {

// The demo's first time: its commands stop the clock there while the scene is set up.
const double demoStart = 27930.50138889;

} // namespace

class TestDemoToggles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void twoPressesGiveBackThePicture_data();
    void twoPressesGiveBackThePicture();

private:
    //! Waits until the window has acted on every line sent so far.
    bool sync(QString* why);
    //! The map as the window shows it once the last line sent is drawn.
    QImage picture();

    std::unique_ptr<BrokerProcess> broker_;
    std::unique_ptr<MainWindow> window_;
    QString lastTime_;
    int syncs_ = 0;
};

void TestDemoToggles::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
}

bool TestDemoToggles::sync(QString* why)
{
    const int from = broker_->lineCount();
    broker_->process().write("CMD SERVICE SynchroRequested\n");
    if (!broker_->waitForLine(QStringLiteral("client 1: CMD SERVICE Synchronized"), from).isEmpty())
        return true;
    *why = QStringLiteral("the window did not answer the synchronisation request");
    return false;
}

QImage TestDemoToggles::picture()
{
    // The clock is stopped: the time again makes the window update the map at once.
    broker_->process().write(lastTime_.toLatin1() + '\n');
    QString why;
    if (!sync(&why))
        return QImage();
    // What the window shows: its frame once the tracks' picture of it is drawn.
    if (!QTest::qWaitFor([this] { return !window_->worldView_->isFrameHeld(); }, Deadline::generousMs))
        return QImage();
    return window_->worldView_->viewport()->grab().toImage();
}

void TestDemoToggles::twoPressesGiveBackThePicture_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+S, the satellites") << int(Qt::Key_S);
    QTest::newRow("Ctrl+G, the ground stations") << int(Qt::Key_G);
}

void TestDemoToggles::twoPressesGiveBackThePicture()
{
    QFETCH(int, key);
    broker_ = std::make_unique<BrokerProcess>();
    QVERIFY(broker_->start({QStringLiteral("--keep"), QStringLiteral("--date"), QString::number(demoStart, 'f', 8),
                            QStringLiteral("--ratio"), QStringLiteral("0"), QStringLiteral("--period"),
                            QStringLiteral("0")}));
    Orbiscan::App::CommandLine settings;
    settings.projectFile = QFileInfo(DemoCommands::missionPath());
    settings.applicationId = 1;
    settings.serverPort = broker_->port();
    window_ = std::make_unique<MainWindow>();
    QCOMPARE(window_->startUp(settings), 0);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get(), Deadline::generousMs));
    QVERIFY(!broker_->waitForLine(QStringLiteral("client 1: INIT ")).isEmpty());

    // The demo's commands, each time step drawn before the next, as scripts/demo.sh sends them.
    QString why;
    for (const QString& line : DemoCommands::lines(QStringLiteral("surface"))) {
        broker_->process().write(line.toLatin1() + '\n');
        if (line.startsWith(QLatin1String("TIME "))) {
            lastTime_ = line;
            QVERIFY2(sync(&why), qPrintable(why));
        }
    }
    QVERIFY2(sync(&why), qPrintable(why));
    // The imagery is decoded on the worker pool; its picture comes back to the layer by a
    // queued call. Once the pool has nothing left to do, that call is delivered, and the map
    // shows the imagery from the next paint on.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(Deadline::generousMs));
    QCoreApplication::sendPostedEvents();
    const QImage before = picture();
    QVERIFY(!before.isNull());

    window_->activateWindow();
    QTest::keyClick(window_.get(), Qt::Key(key), Qt::ControlModifier);
    const QImage hidden = picture();
    QTest::keyClick(window_.get(), Qt::Key(key), Qt::ControlModifier);
    const QImage after = picture();
    QVERIFY(!hidden.isNull() && !after.isNull());
    QCOMPARE(after.size(), before.size());
    // The first press hid what it toggles.
    QVERIFY(RenderCheck::countDifferences(hidden, before, 16) > 0);
    const qint64 differing = RenderCheck::countDifferences(after, before, 16);
    if (differing != 0)
        QFAIL(qPrintable(QStringLiteral("%1 pixels differ after two presses; diff: %2")
                             .arg(differing)
                             .arg(ProgramRun::keepPair(before, after,
                                                       key == Qt::Key_S ? QStringLiteral("demo-toggles-satellites")
                                                                        : QStringLiteral("demo-toggles-stations")))));
    window_.reset();
    broker_.reset();
}

QTEST_MAIN(TestDemoToggles)
#include "tst_DemoToggles.moc"
