// The main window's actions: the list shared by the tool bar and the context menu, the mode
// checks kept in step with the view, the tool bar toggle and the shortcuts.

#include "App/MainWindow.h"
#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "Deadline.h"
#include "ProjectFile.h"
#include "ShellSettings.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using Orbiscan::App::MainWindow;

namespace {

// Records the context menu's entries instead of running it.
class MenuWindow : public MainWindow
{
public:
    // Each menu appends to this list. A test that opens a second menu and compares by index or as
    // a whole has to clear it first.
    QStringList entries;
    QPoint position;

protected:
    // Stands in for the call that would show the menu and wait for a choice, so the test goes on
    // at once. A separator is written as a hyphen, and a checked action gets a star after its
    // text.
    void runMenu(QMenu* menu, const QPoint& at) override
    {
        position = at;
        for (QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-")
                                              : action->text() + (action->isChecked() ? "*" : ""));
    }
};

// Reaches the window's mode operations that no action connects.
class ModeWindow : public MainWindow
{
public:
    using MainWindow::applyManipulationMode;
    using MainWindow::applyModeCheck;

    // Compares the full text, with the ampersand of a mnemonic where there is one, and returns
    // null if no action has it.
    QAction* action(const QString& text) const
    {
        for (QAction* a : actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

// The menu of a freshly started window: normal mode checked, tool bar off. Tests also use
// positions in this list, 0, 1, 3, 4 and 5 for the modes and 16 for the tool bar entry, so a new
// entry shifts those numbers too.
const QStringList expectedEntries = {"Normal Mode*",
                                     "Create Points",
                                     "-",
                                     "Single Measure",
                                     "Chained Measures",
                                     "Central Measures",
                                     "Clear Measures",
                                     "-",
                                     "Zoom &Fit",
                                     "Zoom &In",
                                     "Zoom &Out",
                                     "-",
                                     "Toggle &Satellite Visibility",
                                     "Toggle &Ground Station Visibility",
                                     "Clear All Sensor &Swath",
                                     "-",
                                     "Show toolbar",
                                     "Close Window"};

} // namespace

// Drives started windows by key presses, by signals of the view and by direct calls, then compares
// the view's mode, the check marks and the recorded menu. Modes are handled as the numbers 0 to 4,
// in the order normal, create points, single, chained and central measure. Each test makes a
// window and passes it to start, which needs the directory and the port from initTestCase.
class TestMainWindowActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void actions_data();
    void actions();
    void contextMenu();
    void modeShortcuts_data();
    void modeShortcuts();
    void toolbarToggle();
    void modeChecks_data();
    void modeChecks();
    void modeChecksWhileFollowingTheView();
    void clearTraceOnce();
    void frameRateKey();

private:
    void start(MainWindow& window);

    QTemporaryDir dir_;
    int closedPort_ = 0;
};

void TestMainWindowActions::initTestCase()
{
    QVERIFY(dir_.isValid());
    closedPort_ = closedLocalPort();
    QVERIFY(closedPort_ > 0);
}

// Brings a window to the state the key tests need. Qt matches a window's shortcuts only while that
// window is active, so it has to be shown, exposed and activated before a key is sent.
void TestMainWindowActions::start(MainWindow& window)
{
    QCOMPARE(window.startUp(shellSettings(QDir(dir_.path()), closedPort_)), 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Deadline::generousMs));
    window.activateWindow();
}

// Texts are compared with their ampersands. They stay in the tool tip too: Zoom &Fit with Ctrl+F
// is expected as Zoom &Fit (Ctrl+F).
void TestMainWindowActions::actions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("checkable");
    QTest::newRow("normal") << "Normal Mode"
                            << "F4" << true;
    QTest::newRow("zoom fit") << "Zoom &Fit"
                              << "Ctrl+F" << false;
    QTest::newRow("satellites") << "Toggle &Satellite Visibility"
                                << "Ctrl+S" << true;
    QTest::newRow("swaths") << "Clear All Sensor &Swath"
                            << "Ctrl+T" << false;
    QTest::newRow("tool bar") << "Show toolbar"
                              << "F12" << true;
    QTest::newRow("close") << "Close Window"
                           << "Alt+F4" << false;
}

void TestMainWindowActions::actions()
{
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(bool, checkable);
    MainWindow window;
    start(window);
    QAction* found = nullptr;
    for (QAction* action : window.toolBar_->actions())
        if (action->text() == text)
            found = action;
    QVERIFY(found);
    // The action must belong to the window as well as to the tool bar. The tool bar starts hidden,
    // and a shortcut whose action sits only on a hidden widget does not fire.
    QVERIFY(window.actions().contains(found));
    QCOMPARE(found->shortcut(), QKeySequence(shortcut));
    QCOMPARE(found->toolTip(), QStringLiteral("%1 (%2)").arg(text, shortcut));
    QCOMPARE(found->isCheckable(), checkable);
}

void TestMainWindowActions::contextMenu()
{
    MenuWindow window;
    start(window);
    // The mode is changed at the view and not through an action, so the star in the menu shows
    // that the checks follow the view.
    window.worldView_->setManipulationMode(Orbiscan::App::SingleMeasureMode);
    emit window.worldView_->sigRequestContextMenu(QPoint(40, 50), QStringLiteral("ISS"));
    // Starts from the fresh menu and moves the star from entry 0 to entry 3. The object name sent
    // with the request changes no entry.
    QStringList expected = expectedEntries;
    expected[0] = "Normal Mode";
    expected[3] = "Single Measure*";
    QCOMPARE(window.entries, expected);
    QCOMPARE(window.position, QPoint(40, 50));
}

// The keys are pressed in turn and the mode is the one after the last. F6 twice must stay at 2, so
// a second press does not switch the mode off. F7 comes before F4 so that there is a measure mode
// to leave.
void TestMainWindowActions::modeShortcuts_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("mode");
    QTest::newRow("F6 twice") << QList<int>{Qt::Key_F6, Qt::Key_F6} << 2;
    QTest::newRow("F4 from a measure") << QList<int>{Qt::Key_F7, Qt::Key_F4} << 0;
    QTest::newRow("F5") << QList<int>{Qt::Key_F5} << 1;
    QTest::newRow("F8") << QList<int>{Qt::Key_F8} << 4;
}

void TestMainWindowActions::modeShortcuts()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, mode);
    MenuWindow window;
    start(window);
    // With the tool bar hidden, the keys can only work through the actions attached to the window.
    QVERIFY(window.toolBar_->isHidden());
    for (int key : keys)
        QTest::keyClick(&window, Qt::Key(key));
    QCOMPARE(int(window.worldView_->manipulationMode()), mode);
    emit window.worldView_->sigRequestContextMenu(QPoint(), QString());
    // Maps a mode to its menu entry. The separator at position 2 is skipped, so mode 2 is entry 3.
    // The loop also checks that no other mode carries a star.
    const int indices[] = {0, 1, 3, 4, 5};
    for (int m = 0; m < 5; ++m)
        QCOMPARE(window.entries[indices[m]].endsWith('*'), m == mode);
}

// Checking a mode switches to it. Unchecking returns to normal only if that mode is the current
// one: 4 unchecked from 4 gives 0, while 2 unchecked from 4 leaves 4.
void TestMainWindowActions::modeChecks_data()
{
    QTest::addColumn<int>("from"); // the view's mode before
    QTest::addColumn<int>("mode"); // the mode of the check
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("after"); // the view's mode after
    QTest::newRow("checked switches to its mode") << 0 << 3 << true << 3;
    QTest::newRow("checked again keeps the mode") << 2 << 2 << true << 2;
    QTest::newRow("the current mode unchecked: back to normal") << 4 << 4 << false << 0;
    QTest::newRow("another mode unchecked changes nothing") << 4 << 2 << false << 4;
    QTest::newRow("normal unchecked while normal stays normal") << 0 << 0 << false << 0;
}

void TestMainWindowActions::modeChecks()
{
    QFETCH(int, from);
    QFETCH(int, mode);
    QFETCH(bool, checked);
    QFETCH(int, after);
    ModeWindow window;
    start(window);
    // Sets the starting mode, and the next line confirms it, so that a wrong result further down
    // can be blamed on the check alone.
    window.applyManipulationMode(Orbiscan::App::ManipulationMode(from));
    QCOMPARE(int(window.worldView_->manipulationMode()), from);
    window.applyModeCheck(Orbiscan::App::ManipulationMode(mode), checked);
    QCOMPARE(int(window.worldView_->manipulationMode()), after);
    // The check marks follow the view.
    const char* texts[] = {"Normal Mode", "Create Points", "Single Measure", "Chained Measures", "Central Measures"};
    // Exactly one of the five is checked, also in the rows where the mode did not change.
    for (int m = 0; m < 5; ++m)
        QCOMPARE(window.action(QString::fromLatin1(texts[m]))->isChecked(), m == after);
}

// While the window brings the checks in step with a mode the view reports, a check change
// switches nothing.
void TestMainWindowActions::modeChecksWhileFollowingTheView()
{
    ModeWindow window;
    start(window);
    QAction* single = window.action(QStringLiteral("Single Measure"));
    QAction* chained = window.action(QStringLiteral("Chained Measures"));
    // These connections are made only for this test. They send each check change into
    // applyModeCheck, including those the window makes itself while it follows the view.
    connect(single, &QAction::toggled, &window,
            [&window](bool on) { window.applyModeCheck(Orbiscan::App::SingleMeasureMode, on); });
    connect(chained, &QAction::toggled, &window,
            [&window](bool on) { window.applyModeCheck(Orbiscan::App::ChainedMeasureMode, on); });
    QSignalSpy reports(window.worldView_, &Orbiscan::App::WorldView::sigManipulationModeChanged);
    window.worldView_->setManipulationMode(Orbiscan::App::SingleMeasureMode);
    window.worldView_->setManipulationMode(Orbiscan::App::ChainedMeasureMode);
    QCOMPARE(int(window.worldView_->manipulationMode()), int(Orbiscan::App::ChainedMeasureMode));
    // One report for each of the two calls above. A check change that switched the mode during the
    // update could add further reports or end in another mode.
    QCOMPARE(reports.count(), 2);
    QVERIFY(chained->isChecked());
    QVERIFY(!single->isChecked());
    // Outside that, the same check change does switch.
    single->setChecked(true);
    QCOMPARE(int(window.worldView_->manipulationMode()), int(Orbiscan::App::SingleMeasureMode));
}

// Follows the tool bar, its menu entry and the controller's signal through three presses of F12:
// shown, hidden, and shown again so that the signal has something to hide.
void TestMainWindowActions::toolbarToggle()
{
    MenuWindow window;
    start(window);
    QTest::keyClick(&window, Qt::Key_F12);
    QVERIFY(window.toolBar_->isVisible());
    emit window.worldView_->sigRequestContextMenu(QPoint(), QString());
    QCOMPARE(window.entries[16], QStringLiteral("Show toolbar*"));
    QTest::keyClick(&window, Qt::Key_F12);
    QVERIFY(window.toolBar_->isHidden());
    QTest::keyClick(&window, Qt::Key_F12);
    // The broker's "WindowMenus false" does what the second F12 did.
    emit window.controller()->sigWindowMenusVisibilityChanged(false);
    QVERIFY(window.toolBar_->isHidden());
    // The first menu's entries are still in the list and would make the comparison below fail.
    window.entries.clear();
    emit window.worldView_->sigRequestContextMenu(QPoint(), QString());
    // The whole list is back to that of a fresh window, so the signal took the check mark off the
    // entry as well as hiding the tool bar.
    QCOMPARE(window.entries, expectedEntries);
}

void TestMainWindowActions::clearTraceOnce()
{
    MainWindow window;
    start(window);
    QSignalSpy cleared(&window, &MainWindow::sigClearTrace);
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    // The action is attached to both the window and the tool bar, yet one key press must give one
    // signal.
    QCOMPARE(cleared.count(), 1);
}

void TestMainWindowActions::frameRateKey()
{
    MainWindow window;
    start(window);
    QAction* fps = nullptr;
    // The frame-rate action has no text to search for. Separators have none either and are left
    // out, so a second action without text would make this search ambiguous.
    for (QAction* action : window.actions())
        if (action->text().isEmpty() && !action->isSeparator())
            fps = action;
    QVERIFY(fps);
    // The action is reached by its key alone, so the tool bar must not hold it.
    QVERIFY(!window.toolBar_->actions().contains(fps));
    // The shortcut is the single character superscript two, given by its Unicode code point.
    QCOMPARE(fps->shortcut(), QKeySequence(QString(QChar(0x00b2))));
    QVERIFY(fps->isCheckable());
    QVERIFY(!fps->isChecked());
}

QTEST_MAIN(TestMainWindowActions)
#include "tst_MainWindowActions.moc"
