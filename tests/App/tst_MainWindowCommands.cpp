// The main window's broker commands: geometry, frame, always on top, view scale and scroll,
// selection, the stored state lines and the screenshots.

#include "App/CommandLine.h"
#include "App/MainWindow.h"
#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "BrokerProcess.h"
#include "Deadline.h"
#include "MessageLog.h"
#include "ProjectFile.h"
#include "ScreenshotWaits.h"
#include "ShellSettings.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLayout>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using Orbiscan::App::CommandLine;
using Orbiscan::App::MainWindow;

// The rows of clientInsideTheFrame_data carry QMargins, and a Qt Test column takes only types
// known to Qt's metatype system. The macro has to stand outside every namespace and ahead of the
// first use as a column.
Q_DECLARE_METATYPE(QMargins)

namespace {

// A window with a frame of known widths, which the offscreen platform does not draw.
class FramedWindow : public MainWindow
{
public:
    // Left, top, right, bottom. The four widths differ, so a swapped side shows in the expected
    // rectangles; together they take 10 px off a width and 38 px off a height.
    QMargins margins = QMargins(4, 30, 6, 8);

protected:
    // Reads the window flags at every call, so the margins follow slotSetFrameless with no state
    // of their own: a frameless window has a client as large as its frame.
    QMargins frameMargins() const override
    {
        return windowFlags().testFlag(Qt::FramelessWindowHint) ? QMargins() : margins;
    }
};

} // namespace

// Qt Test runs initTestCase first, then the other slots in this order, calling a slot with the
// suffix _data before its namesake to fill the rows that QFETCH reads. The tests that need a
// window build their own and call startUp on it before any command, so no window state passes from
// one to the next. What they do share is the project directory and the port below. Commands are
// given by calling the window's slots directly; only storeLinesThroughBroker starts a broker
// process.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void geometry_data();
    void geometry();
    void geometryOutsideTheScreenCoordinates_data();
    void geometryOutsideTheScreenCoordinates();
    void clientInsideTheFrame_data();
    void clientInsideTheFrame();
    void hiddenWindowOnlyStores();
    void framelessOnAndOff();
    void alwaysOnTop();
    void activateWindow_data();
    void activateWindow();
    void viewInfos();
    void emptySelectionChangesNothing();
    void storeLinesThroughBroker();
    void screenshotPaths_data();
    void screenshotPaths();
    void screenshotRefusals_data();
    void screenshotRefusals();
    void screenshotBound_data();
    void screenshotBound();
    void screenshotIsCompressedFastest();

private:
    CommandLine settings(int port);
    //! Starts the window, shows it (frameless or not) and gives it the frame (100, 50, 800, 600).
    void showAt100x50(FramedWindow& window, bool frameless);

    // The project directory of every window here, deleted with the test object. Files written into
    // it outlive a single row, so tests that look for a file remove it first.
    QTemporaryDir dir_;
    // Set in initTestCase; 0 until then, which no test gets to see because a failed initTestCase
    // keeps the tests from running.
    int closedPort_ = 0;
};

void TestMainWindowCommands::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
    QVERIFY(dir_.isValid());
    closedPort_ = closedLocalPort();
    QVERIFY(closedPort_ > 0);
}

// Builds a fresh command line at each call: the shared project directory with either closedPort_
// or the port of a running broker.
CommandLine TestMainWindowCommands::settings(int port)
{
    return shellSettings(QDir(dir_.path()), port);
}

void TestMainWindowCommands::showAt100x50(FramedWindow& window, bool frameless)
{
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    // Shown before the rectangle is given, because a hidden window only stores it (see
    // hiddenWindowOnlyStores).
    window.show();
    // The frame goes before the rectangle comes, so the client is worked out with the margins that
    // stay in force.
    if (frameless)
        window.slotSetFrameless(true);
    window.slotSetWindowGeometry(QRect(100, 50, 800, 600));
}

void TestMainWindowCommands::geometry_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<QRect>("client");
    // The command gives the outer rectangle and the client is what the frame leaves: x 100 + 4, y
    // 50 + 30, width 800 - 4 - 6, height 600 - 30 - 8.
    QTest::newRow("framed") << false << QRect(104, 80, 790, 562);
    QTest::newRow("frameless") << true << QRect(100, 50, 800, 600);
}

void TestMainWindowCommands::geometry()
{
    QFETCH(bool, frameless);
    QFETCH(QRect, client);
    FramedWindow window;
    showAt100x50(window, frameless);
    // QWidget::geometry() leaves the frame out, while storedGeometry() keeps the outer rectangle
    // as it was asked for. The two differ by the margins, and mixing them up would shift the
    // window by its frame.
    QCOMPARE(window.geometry(), client);
    QCOMPARE(window.storedGeometry(), QRect(100, 50, 800, 600));
}

// The column "taken" says whether the window accepts the rectangle. Refusals belong to the right
// and bottom ends, where frame and largest widget are added to the position; at the left and top
// ends the margins move the client inwards, so even the least integer is accepted.
void TestMainWindowCommands::geometryOutsideTheScreenCoordinates_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<QRect>("asked");
    QTest::addColumn<bool>("taken");

    const int last = std::numeric_limits<int>::max();
    const int first = std::numeric_limits<int>::min();
    // Rectangles the broker's parser lets through: their own edges are integers. The frame
    // (4, 30, 6, 8) and the largest size the framework may give a widget must fit as well.
    QTest::newRow("framed, one pixel at the right end") << false << QRect(last - 1, 0, 1, 1) << false;
    QTest::newRow("framed, one pixel at the bottom end") << false << QRect(0, last - 1, 1, 1) << false;
    QTest::newRow("framed, at both ends") << false << QRect(last - 1, last - 1, 1, 1) << false;
    // Refused with no margins at all: the room for the largest widget alone goes past the last
    // integer.
    QTest::newRow("frameless, one pixel at the right end") << true << QRect(last - 1, 0, 1, 1) << false;
    QTest::newRow("framed, no room for the largest widget")
        << false << QRect(last - QWIDGETSIZE_MAX - 9, 0, 800, 600) << false;
    // The last x that is accepted with a frame: x + 10 px of side margins + QWIDGETSIZE_MAX is
    // exactly the largest int. With QWIDGETSIZE_MAX = 16777215 that is x = 2130706422; the row
    // before starts one pixel further right and is refused, although its own 800 px would fit.
    QTest::newRow("framed, room for the largest widget")
        << false << QRect(last - QWIDGETSIZE_MAX - 10, 0, 800, 600) << true;
    QTest::newRow("framed, at the left end") << false << QRect(first, first, 800, 600) << true;
    // Narrower and lower than the frame's own edges: the client keeps a pixel.
    QTest::newRow("framed, one pixel at the left end") << false << QRect(first, 0, 1, 1) << true;
    QTest::newRow("framed, one pixel at the top end") << false << QRect(0, first, 1, 1) << true;
    QTest::newRow("framed, one pixel at both left ends") << false << QRect(first, first, 1, 1) << true;
    QTest::newRow("frameless, at the left end") << true << QRect(first, first, 800, 600) << true;
}

void TestMainWindowCommands::geometryOutsideTheScreenCoordinates()
{
    QFETCH(bool, frameless);
    QFETCH(QRect, asked);
    QFETCH(bool, taken);
    FramedWindow window;
    showAt100x50(window, frameless);
    // Kept to show that a refused rectangle leaves the window where it was.
    const QRect before = window.geometry();

    // Created after the window is up, since the log is compared as a whole with what this one
    // command should report.
    MessageLog log;
    window.slotSetWindowGeometry(asked);
    if (taken) {
        // Only the stored rectangle is compared here. The client at such coordinates is checked
        // without a window, in clientInsideTheFrame.
        QCOMPARE(window.storedGeometry(), asked);
        QCOMPARE(log.warnings(), QStringList());
        return;
    }
    // A refusal changes neither the window nor the stored rectangle, so a later show cannot bring
    // the refused one back.
    QCOMPARE(window.geometry(), before);
    QCOMPARE(window.storedGeometry(), QRect(100, 50, 800, 600));
    // Exactly one warning, with the four numbers as they were asked for, not clipped.
    QCOMPARE(log.warnings(),
             QStringList{QStringLiteral("Warning: the window rectangle %1 %2 %3 %4 is ignored: with its frame it "
                                        "leaves the screen coordinates.")
                             .arg(asked.x())
                             .arg(asked.y())
                             .arg(asked.width())
                             .arg(asked.height())});
    // The window still takes a rectangle it can have.
    window.slotSetWindowGeometry(QRect(10, 20, 500, 400));
    QCOMPARE(window.storedGeometry(), QRect(10, 20, 500, 400));
}

// Each side of the client is the frame's side less its two margins, held between 1 and
// QWIDGETSIZE_MAX; its corner is the frame's corner moved by the left and top margins, whatever
// the size.
void TestMainWindowCommands::clientInsideTheFrame_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QRect>("client");

    const int first = std::numeric_limits<int>::min();
    const QMargins margins(4, 30, 6, 8);
    QTest::newRow("within the frame") << QRect(100, 50, 800, 600) << margins << QRect(104, 80, 790, 562);
    QTest::newRow("no frame") << QRect(100, 50, 800, 600) << QMargins() << QRect(100, 50, 800, 600);
    // Narrower and lower than the frame's own edges (a window manager's frame of 10 x 38 px):
    // the client keeps a pixel, never a width or height of 0 or less.
    QTest::newRow("one pixel, narrower than the frame") << QRect(0, 0, 1, 1) << margins << QRect(4, 30, 1, 1);
    // 10 - 10 and 38 - 38 give 0, which is raised to 1.
    QTest::newRow("as wide and high as the frame's edges") << QRect(0, 0, 10, 38) << margins << QRect(4, 30, 1, 1);
    // 11 - 10 and 39 - 38 give 1 by themselves: the same client as in the row before, but without
    // the lower limit. The next row, with 2 x 2, shows that the size grows again from here.
    QTest::newRow("one pixel more than the edges") << QRect(0, 0, 11, 39) << margins << QRect(4, 30, 1, 1);
    QTest::newRow("two pixels more than the edges") << QRect(0, 0, 12, 40) << margins << QRect(4, 30, 2, 2);
    QTest::newRow("one pixel at the least coordinates")
        << QRect(first, first, 1, 1) << margins << QRect(first + 4, first + 30, 1, 1);
    // The width, QWIDGETSIZE_MAX + 100 - 10, is cut to QWIDGETSIZE_MAX, while the height is the
    // plain 600 - 38. Each side is limited on its own.
    QTest::newRow("wider than a widget may be")
        << QRect(0, 0, QWIDGETSIZE_MAX + 100, 600) << margins << QRect(4, 30, QWIDGETSIZE_MAX, 562);
}

// The client rectangle the window takes inside a frame of given widths: the offscreen platform
// draws no frame, so the widths stand in for a window manager's.
void TestMainWindowCommands::clientInsideTheFrame()
{
    QFETCH(QRect, frame);
    QFETCH(QMargins, margins);
    QFETCH(QRect, client);
    // Called on the class, so no window is needed. The result is optional; every row here has a
    // client, hence the check before the value is read.
    const std::optional<QRect> made = MainWindow::clientGeometry(frame, margins);
    QVERIFY(made.has_value());
    QCOMPARE(*made, client);
}

// A rectangle given to a hidden window must neither move nor show it. It waits in storedGeometry()
// until the window is shown by a command.
void TestMainWindowCommands::hiddenWindowOnlyStores()
{
    FramedWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    const QRect before = window.geometry();
    window.slotSetWindowGeometry(QRect(10, 20, 500, 400));
    QVERIFY(!window.isVisible());
    QCOMPARE(window.geometry(), before);
    QCOMPARE(window.storedGeometry(), QRect(10, 20, 500, 400));
    // The next always-on-top call shows the window and applies it.
    window.slotSetAlwaysOnTop(false);
    QVERIFY(window.isVisible());
    // The stored (10, 20, 500, 400) less the frame: 10 + 4, 20 + 30, 500 - 10, 400 - 38.
    QCOMPARE(window.geometry(), QRect(14, 50, 490, 362));
}

void TestMainWindowCommands::framelessOnAndOff()
{
    FramedWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    window.show();
    // Set first, so that the checks after both frame changes show that rewriting the window flags
    // keeps the on-top flag.
    window.slotSetAlwaysOnTop(true);
    window.slotSetFrameless(true);
    // Qualified to reach the designer form's data member, as QMainWindow has a function of the
    // same name. The pointer is used again after the frame returns, so both changes must work on
    // this same layout.
    QLayout* layout = window.Ui::DesignerMainWindow::centralWidget->layout();
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.worldView_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(window.worldView_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(layout->contentsMargins(), QMargins());
    // isHidden() tells whether the bar itself was hidden, whatever the state of the window around
    // it.
    QVERIFY(window.statusBar_->isHidden());
    // Qt hides a window when its flags are changed, so the slot has to show it again. The same
    // holds for the way back below.
    QVERIFY(window.isVisible());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The way back must undo each change: buttons, scroll bars, layout spacing and margins, and
    // the status bar.
    window.slotSetFrameless(false);
    QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.worldView_->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(window.worldView_->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(layout->spacing(), 1);
    QCOMPARE(layout->contentsMargins(), QMargins(3, 3, 3, 3));
    QVERIFY(!window.statusBar_->isHidden());
    QVERIFY(window.isVisible());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestMainWindowCommands::alwaysOnTop()
{
    FramedWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    // Given while the window is hidden, so it is only stored; the call that follows shows the
    // window and applies it.
    window.slotSetWindowGeometry(QRect(30, 40, 600, 500));
    window.slotSetAlwaysOnTop(true);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
    // Stored (30, 40, 600, 500) less the frame: 30 + 4, 40 + 30, 600 - 10, 500 - 38.
    QCOMPARE(window.geometry(), QRect(34, 70, 590, 462));
    window.slotSetAlwaysOnTop(false);
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
}

void TestMainWindowCommands::activateWindow_data()
{
    // The text steers the set-up: "never shown" skips the first show, a start of "maximised" and
    // an end of "minimised" are tested separately, so one row can ask for both. "behind" matches
    // no branch and leaves a shown window with another one in front.
    QTest::addColumn<QString>("state");
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("minimised from maximised: comes back maximised") << "maximised, minimised";
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("never shown") << "never shown";
    QTest::newRow("behind another window") << "behind";
}

// "CMD SERVICE ActivateWindow" brings the window to the front whatever its state: restored,
// shown, raised and active.
void TestMainWindowCommands::activateWindow()
{
    QFETCH(QString, state);
    MainWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    QWidget other;
    other.resize(200, 100);
    if (state != QLatin1String("never shown")) {
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, Deadline::generousMs));
    }
    // Remembered for the end of the test: a window minimised from maximised has to come back
    // maximised, any other must not.
    const bool maximised = state.startsWith(QLatin1String("maximised"));
    if (maximised) {
        window.showMaximized();
        // The window system may change the state with a delay, so the test polls. Minimising
        // before the window is maximised would lose the state that is to come back.
        QTRY_VERIFY_WITH_TIMEOUT(window.isMaximized(), Deadline::generousMs);
    }
    if (state.endsWith(QLatin1String("minimised"))) {
        window.showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(window.isMinimized(), Deadline::generousMs);
    } else if (state == QLatin1String("hidden")) {
        window.hide();
    }
    // Another window has the focus.
    other.show();
    other.activateWindow();
    // Only once the other window is really active does the later check prove that the command
    // moved the focus.
    QVERIFY(QTest::qWaitForWindowActive(&other, Deadline::generousMs));
    QVERIFY(!window.isActiveWindow());

    // Emitted on the controller, so the window's connection to the signal is tested along with
    // what it does.
    emit window.controller()->sigActivateWindow();
    // Visibility and state are checked with no wait, so they must be right when the emit returns.
    // Activation is up to the window system and is waited for.
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QCOMPARE(window.isMaximized(), maximised);
    QVERIFY(QTest::qWaitForWindowActive(&window, Deadline::generousMs));
}

void TestMainWindowCommands::viewInfos()
{
    MainWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Deadline::generousMs));
    QCOMPARE(window.viewInfosString(), QStringLiteral("Default"));

    // Two scales, then the horizontal and vertical scroll positions. The scales differ on purpose:
    // the view takes the first for both axes, so 4 and 9 give a transform of 4 and the stored text
    // "4 4".
    window.slotSetViewInfos(4.0, 9.0, 30, 20);
    QVERIFY(!window.worldView_->isFitMode());
    QCOMPARE(window.worldView_->transform().m11(), 4.0);
    // The positions are read from the scroll bars instead of being written as 30 and 20, because a
    // scroll bar limits its value to its range.
    QCOMPARE(window.viewInfosString(), QStringLiteral("4 4 %1 %2")
                                           .arg(window.worldView_->horizontalScrollBar()->value())
                                           .arg(window.worldView_->verticalScrollBar()->value()));

    // A zero scale with a scroll position goes to the view's setter, not to the fit.
    window.slotSetViewInfos(0.0, 0.0, 5, 0);
    QVERIFY(!window.worldView_->isFitMode());

    // Four zeros, as "Default" gives them, fit the map.
    window.slotSetViewInfos(0, 0, 0, 0);
    // Fit mode and the text "Default" belong together: the text is what the window reports for a
    // fitted map, and four zeros lead back to it.
    QVERIFY(window.worldView_->isFitMode());
    QCOMPARE(window.viewInfosString(), QStringLiteral("Default"));
}

// Neither an empty name nor one that no object has may select anything or stop the window; the
// selected name stays empty.
void TestMainWindowCommands::emptySelectionChangesNothing()
{
    MainWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    window.slotSetSelectedObject(QString());
    QCOMPARE(window.selectedObjectName(), QString());
    window.slotSetSelectedObject(QStringLiteral("nobody by that name"));
    QCOMPARE(window.selectedObjectName(), QString());
}

void TestMainWindowCommands::storeLinesThroughBroker()
{
    BrokerProcess broker;
    QVERIFY(broker.start({}));
    FramedWindow window;
    QVERIFY(window.startUp(settings(broker.port())) == 0);
    // The broker must have seen this client before lines are counted, or the start of the
    // connection would mix with the lines under test.
    QVERIFY(!broker.waitForLine(QStringLiteral("client 1: INIT")).isEmpty());

    // The number of lines so far: waiting and collecting begin here, so nothing sent earlier can
    // match.
    const int from = broker.lineCount();
    window.slotSendStoreCommands();
    window.slotSendWindow();
    // WindowGeometry is the last of the three lines, so once it has arrived the other two are
    // there as well.
    QVERIFY(!broker.waitForLine(QStringLiteral("client 1: CMD SERVICE StoreCommand CMD PROP WindowGeometry"), from)
                 .isEmpty());
    // Collects the store lines in the order of their arrival, without the broker's prefix "client
    // 1: ", which is 10 characters long.
    QStringList sent;
    for (const QString& line : broker.lines().mid(from))
        if (line.startsWith(QLatin1String("client 1: CMD SERVICE StoreCommand")))
            sent << line.mid(10);
    // This test gives the window no rectangle, so the line is expected to carry the frame the
    // window has by itself.
    const QRect frame = window.frameGeometry();
    // The order counts as well as the text. A fitted view is sent as "Default" and an empty
    // selection as a pair of quotes, not left out.
    QCOMPARE(sent, QStringList({QStringLiteral("CMD SERVICE StoreCommand CMD PROP ViewInfos Default"),
                                QStringLiteral("CMD SERVICE StoreCommand CMD PROP SelectObject \"\""),
                                QStringLiteral("CMD SERVICE StoreCommand CMD PROP WindowGeometry %1 %2 %3 %4")
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())}));
}

// A relative name keeps only its last part and lands in the project directory; an absolute one
// keeps its directories. The suffix is compared without regard to case, and one other than png is
// kept with ".png" added, so "shot.jpg" becomes "shot.jpg.png".
void TestMainWindowCommands::screenshotPaths_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("written");
    const QString project = QFileInfo(dir_.path()).absoluteFilePath();
    QTest::newRow("no suffix") << "shot" << project + "/shot.png";
    QTest::newRow("upper-case suffix") << "shot.PNG" << project + "/shot.PNG";
    QTest::newRow("other suffix") << "shot.jpg" << project + "/shot.jpg.png";
    QTest::newRow("relative with directories") << "a/b/shot.png" << project + "/shot.png";
    QTest::newRow("absolute") << project + "/abs/shot.png" << project + "/abs/shot.png";
}

void TestMainWindowCommands::screenshotPaths()
{
    QFETCH(QString, asked);
    QFETCH(QString, written);
    // For the absolute row: a screenshot into a missing directory is refused, not helped by
    // creating it.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("abs")));
    // A file left by an earlier row would let this one pass without anything being written.
    QFile::remove(written);
    MainWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Deadline::generousMs));
    MessageLog log;
    QCOMPARE(QFileInfo(window.screenshotFilePath(asked)).absoluteFilePath(), written);
    window.slotTakeScreenshot(asked);
    // The slot may return before the file is complete, so the test waits here before it reads the
    // log or the picture.
    QVERIFY(screenshotsWritten(window));
    QCOMPARE(warningsBesidesTheBroker(log), QStringList());
    QImage image(written, "PNG");
    QVERIFY(!image.isNull());
    // QImage compares formats as well as pixels, so the fresh grab is first brought to the format
    // the file was read in.
    const QImage view = window.worldView_->grab().toImage().convertToFormat(image.format());
    QCOMPARE(image, view);
    QFile::remove(written);
}

void TestMainWindowCommands::screenshotRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("before"); // the target's content, empty for none
    // Says what stands at the target before the command and what is checked after it: "absolute"
    // for nothing at all, "dir", "link" or "file".
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing directory") << "nowhere/shot.png" << QByteArray() << "absolute";
    QTest::newRow("a directory") << "adir.png" << QByteArray() << "dir";
    QTest::newRow("a symbolic link") << "link.png" << QByteArray() << "link";
    QTest::newRow("not a PNG file") << "text.png" << QByteArray("keep me") << "file";
    QTest::newRow("empty name") << "/.png" << QByteArray() << "absolute";
}

void TestMainWindowCommands::screenshotRefusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QFETCH(QString, kind);
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString path = target.path() + "/" + name;
    QString linked;
    if (kind == QLatin1String("dir")) {
        QVERIFY(QDir(target.path()).mkdir(name));
    } else if (kind == QLatin1String("link")) {
        // The link leads to a valid PNG, so the link itself is the only reason left for the
        // refusal.
        linked = target.path() + "/real.png";
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(linked, "PNG"));
        QVERIFY(QFile::link(linked, path));
    } else if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QByteArray linkedBefore;
    if (!linked.isEmpty()) {
        QFile file(linked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        linkedBefore = file.readAll();
    }

    MainWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Deadline::generousMs));
    MessageLog log;
    // "/.png" is passed as it stands, while "nowhere/shot.png" has no leading slash and is placed
    // below the temporary directory.
    const QString used = kind == QLatin1String("absolute") && name.startsWith('/') ? name : path;
    window.slotTakeScreenshot(used);
    QVERIFY(screenshotsWritten(window));
    QCOMPARE(warningsBesidesTheBroker(log), QStringList({QStringLiteral("Error creating screenshot: %1").arg(used)}));

    if (kind == QLatin1String("absolute")) {
        QVERIFY(!QFileInfo::exists(used));
        // The missing directory must not have been created on the way to the refusal.
        QVERIFY(!QFileInfo::exists(target.path() + "/nowhere"));
    } else if (kind == QLatin1String("dir")) {
        QVERIFY(QFileInfo(path).isDir());
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFileInfo(path).isSymLink());
        QFile file(linked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Nothing may be written through the link: the file it leads to keeps its bytes.
        QCOMPARE(file.readAll(), linkedBefore);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    // Counts the files left, hidden ones too, so a forgotten temporary file fails the test: two
    // for the link and its target, one for the text file, otherwise none. Directories are not
    // counted.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
             kind == QLatin1String("link") ? 2 : (kind == QLatin1String("file") ? 1 : 0));
}

void TestMainWindowCommands::screenshotBound_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<bool>("written");
    // The bound is an 8K screen's view, 7680 x 4320 device pixels, the bound included.
    QTest::newRow("an 8K screen") << QSize(7680, 4320) << true;
    // 7681 x 4320 is 33181920 px, 4320 more than the 33177600 allowed. The bound is on the
    // product, not on either side, which is why 15360 x 2160 passes below.
    QTest::newRow("one pixel wider") << QSize(7681, 4320) << false;
    QTest::newRow("one pixel higher") << QSize(7680, 4321) << false;
    // As many pixels in another shape.
    QTest::newRow("as many pixels, twice as wide") << QSize(15360, 2160) << true;
    // 268435456 px, about eight times the bound.
    QTest::newRow("a square of the broker's largest window") << QSize(16384, 16384) << false;
}

// A view past the size of an 8K screen is not grabbed: its picture of up to a gigabyte (the
// broker may make the window 16,384 px square) would be grabbed and kept on the GUI thread.
void TestMainWindowCommands::screenshotBound()
{
    QFETCH(QSize, view);
    QFETCH(bool, written);
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString path = target.filePath(QStringLiteral("huge.png"));
    MainWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    // Fixed: the window's layout would give it its own size back before the grab.
    window.worldView_->setFixedSize(view);
    MessageLog log;
    window.slotTakeScreenshot(path);
    QVERIFY(screenshotsWritten(window));
    if (written) {
        QCOMPARE(warningsBesidesTheBroker(log), QStringList());
        // Reads the size from the file's header, without decoding some 33 million pixels.
        QCOMPARE(QImageReader(path).size(), view);
        return;
    }
    QCOMPARE(warningsBesidesTheBroker(log),
             QStringList{QStringLiteral("Error creating screenshot: %1 (the view is %2 x %3 px, "
                                        "more than 33177600 px in all)")
                             .arg(path)
                             .arg(view.width())
                             .arg(view.height())});
    // The refusal comes before any file is made.
    QVERIFY(!QFile::exists(path));
}

// Most of a screenshot's time is its PNG encoding; at the default level four of the largest held
// the broker's answers for 8 s. The file's pixel data says the level it was written at: the
// zlib header's FLEVEL, 0 for the fastest.
void TestMainWindowCommands::screenshotIsCompressedFastest()
{
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString path = target.filePath(QStringLiteral("fast.png"));
    MainWindow window;
    QVERIFY(window.startUp(settings(closedPort_)) == 0);
    window.worldView_->resize(400, 300);
    window.slotTakeScreenshot(path);
    QVERIFY(screenshotsWritten(window));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    const int idat = png.indexOf("IDAT");
    // The flag byte read below is at idat + 5, so the file needs at least idat + 6 bytes.
    QVERIFY(idat > 0 && idat + 6 <= png.size());
    // After the chunk's type: the zlib stream's two header bytes, CMF and FLG.
    QCOMPARE(quint8(png.at(idat + 5)) >> 6, 0);
    // The file must still decode as a whole, not just carry the right header.
    QVERIFY(!QImage(path).isNull());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestMainWindowCommands)
#include "tst_MainWindowCommands.moc"
