// The main window: its form, status bar, frame-rate label, stored rectangle, and the start-up
// from read settings (the controller made, the title, the relays wired).

#include "App/CommandLine.h"
#include "App/Handlers/MeasuresHandler.h"
#include "App/Handlers/PointEditorHandler.h"
#include "App/MainWindow.h"
#include "App/Orbiscan.h"
#include "App/WorldView.h"
#include "Graphics/GraphicsProcessValues.h"
#include "MessageLog.h"
#include "ProjectFile.h"
#include "ReceiverCount.h"
#include "ShellSettings.h"

#include "Carto/Project.h"
#include "Deadline.h"

#include <CommonApplication.h>
#include <MyException.h>

#include <QLabel>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <memory>

using Orbiscan::App::CommandLine;
using Orbiscan::App::MainWindow;
using Orbiscan::App::WorldView;

// Builds real main windows and compares what they show, store and connect with fixed values. The
// tests of the bare form, status bar, frame rate and stored rectangle use a window that was never
// started. The others call startUp with settings for a project file written to a shared temporary
// directory, and look at the controller it makes. initTestCase has to come first, since it names
// the application and finds the closed port those settings need. Each test makes its own window,
// so only the directory, the port and the application name are shared.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void form();
    void methodsInIndexOrder();
    void statusBar_data();
    void statusBar();
    void frameRate_data();
    void frameRate();
    void frameRateLabelMadeOnce();
    void storedGeometry_data();
    void storedGeometry();
    void title_data();
    void title();
    void startUpWiresTheWindow();
    void failedStartUpKeepsNoController();
    void destructionReleasesHandlersFirst();

private:
    // Settings for a project written from \a project, with a broker port where nobody listens.
    CommandLine settings(const ProjectFile& project, const QString& name = QStringLiteral("project.xml"));

    QTemporaryDir dir_;
    int closedPort_ = 0;
};

void TestMainWindow::initTestCase()
{
    // The name must be set before a window starts: startUpWiresTheWindow expects to find it again
    // as the name of the project's own application.
    QCoreApplication::setApplicationName(QStringLiteral("Kartovian"));
    QVERIFY(dir_.isValid());
    closedPort_ = closedLocalPort();
    QVERIFY(closedPort_ > 0);
}

// Calls that keep the default name use the same file name in dir_, so a test that wants its file
// apart from the others passes a name of its own.
CommandLine TestMainWindow::settings(const ProjectFile& project, const QString& name)
{
    return shellSettings(QDir(dir_.path()), closedPort_, project, name);
}

void TestMainWindow::form()
{
    MainWindow window;
    // The constructor alone has to set the global pointer, since startUp is not called here.
    QCOMPARE(Orbiscan::mainWindowInstance, static_cast<QObject*>(&window));
    QCOMPARE(window.objectName(), QStringLiteral("DesignerMainWindow"));
    // The title rows without a usable title expect this same text, so a change here has to be made
    // there too.
    QCOMPARE(window.windowTitle(), QStringLiteral("2D View - WUX"));
    QCOMPARE(window.size(), QSize(818, 487));
    QCOMPARE(window.contextMenuPolicy(), Qt::NoContextMenu);
    // isHidden is true only for a widget hidden explicitly. Testing for not visible would prove
    // nothing, because the window itself has not been shown yet.
    QVERIFY(window.toolBar_->isHidden());
    QCOMPARE(window.toolBar_->iconSize(), QSize(16, 16));
    QCOMPARE(window.toolBar_->windowTitle(), QStringLiteral("toolBar"));
    QCOMPARE(window.statusBar(), window.statusBar_);
    // The form's members share their names with the main window's accessors.
    QWidget* central = window.Ui::DesignerMainWindow::centralWidget;
    QCOMPARE(window.QMainWindow::centralWidget(), central);
    QCOMPARE(window.QMainWindow::menuBar(), window.Ui::DesignerMainWindow::menuBar);
    QCOMPARE(window.worldView_->parentWidget(), central);
    QCOMPARE(window.gridLayout->spacing(), 1);
    QCOMPARE(window.gridLayout->contentsMargins(), QMargins(3, 3, 3, 0));
    int row, column, rowSpan, columnSpan;
    window.gridLayout->getItemPosition(window.gridLayout->indexOf(window.worldView_), &row, &column, &rowSpan,
                                       &columnSpan);
    // Row 0, column 0, one row high and two columns wide: the view spans both columns of the grid.
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 2}));
    // The form is a second base class and no QObject. qt_metacast finds it only under the exact
    // name the meta-object compiler read in the class declaration, namespace included.
    QVERIFY(window.qt_metacast("Ui::DesignerMainWindow"));
    // The stored rectangle starts with its own default and not with the form's size of 818 by 487.
    // The program rows of storedGeometry rely on this value.
    QCOMPARE(window.storedGeometry(), QRect(0, 0, 640, 480));
    QVERIFY(!window.controller());
    // The type has to be registered under this name once a window exists. Lookups by name, such as
    // those for queued signal arguments, fail for an unknown type.
    QVERIFY(QMetaType::type("MyTime") != QMetaType::UnknownType);
}

// Pins the signatures, order and access of the window's own signals and slots. The meta-object
// compiler numbers signals first and then slots, each in order of declaration, so moving a
// declaration in the header changes the indices and fails here.
void TestMainWindow::methodsInIndexOrder()
{
    const QStringList expected = {
        "sigClearTrace()",
        "sigReverseTime(bool)",
        "slotStatusBar(QString,int)",
        "slotShowFps(float)",
        "slotSendStoreCommands()",
        "slotSendWindow()",
        "slotTakeScreenshot(QString)",
        "slotActivateWindow()",
        "slotSetWindowGeometry(QRect)",
        "slotSetAlwaysOnTop(bool)",
        "slotSetFrameless(bool)",
        "slotSetViewInfos(double,double,double,double)",
        "slotSetSelectedObject(QString)",
        "slotShowContextMenu(QPoint,QString)",
        "slotToggleToolbar(bool)",
        "slotNormalModeChanged(bool)",
        "slotEditModeChanged(bool)",
        "slotSingleMeasureChanged(bool)",
        "slotChainedMeasureChanged(bool)",
        "slotCentralMeasureChanged(bool)",
        "slotClearMeasuresTriggered()",
        "slotManipulationModeChanged(ManipulationMode,ManipulationMode)",
        "slotToggleShowFps(bool)",
    };
    const QMetaObject& meta = MainWindow::staticMetaObject;
    QCOMPARE(QString::fromLatin1(meta.className()), QStringLiteral("Orbiscan::App::MainWindow"));
    QStringList actual;
    // methodOffset is the index of the first method that is not inherited, so the methods of
    // QMainWindow and its bases stay out of the list.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        actual << QString::fromLatin1(meta.method(i).methodSignature());
    QCOMPARE(actual, expected);
    // The protected ones from the context menu on.
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        // Index 13 is slotShowContextMenu. Inserting a method before it moves this border as well
        // as the list.
        QCOMPARE(method.access(), i >= 13 ? QMetaMethod::Protected : QMetaMethod::Public);
    }
    // Equal count and offset mean that the class adds no property to the inherited ones.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

// The time-out is given in seconds and the timer runs in milliseconds, so 3 becomes 3000. Zero and
// -1 both leave no timer running but differ in the text: zero shows it, -1 empties the bar.
void TestMainWindow::statusBar_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("timerInterval");
    // -1: no running timer.
    QTest::newRow("time-out 0 stays until replaced") << 0 << "new text" << -1;
    QTest::newRow("time-out 3 is three seconds") << 3 << "new text" << 3000;
    QTest::newRow("time-out -1 clears and ignores the text") << -1 << "" << -1;
}

void TestMainWindow::statusBar()
{
    QFETCH(int, timeout);
    QFETCH(QString, shown);
    QFETCH(int, timerInterval);
    MainWindow window;
    // An earlier message has to be there first. Without it the -1 row could not tell a cleared
    // status bar from one that was left alone.
    window.slotStatusBar(QStringLiteral("old text"), 0);
    QCOMPARE(window.statusBar_->currentMessage(), QStringLiteral("old text"));
    window.slotStatusBar(QStringLiteral("new text"), timeout);
    QCOMPARE(window.statusBar_->currentMessage(), shown);
    // The status bar's own timer clears the message: its interval is the time-out.
    int running = -1;
    // Only an active timer counts, so one that exists but is stopped leaves running at -1, the
    // value of the rows without a time-out.
    for (const QTimer* timer : window.statusBar_->findChildren<QTimer*>())
        if (timer->isActive())
            running = timer->interval();
    QCOMPARE(running, timerInterval);
}

// The whole part is padded to two digits and the fraction rounded to two: 9.5 gives 09.50. Two
// digits are a minimum, so 123.456 gives 123.46 with nothing cut off.
void TestMainWindow::frameRate_data()
{
    QTest::addColumn<float>("fps");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0f << "00.00";
    QTest::newRow("9.5") << 9.5f << "09.50";
    QTest::newRow("123.456") << 123.456f << "123.46";
}

void TestMainWindow::frameRate()
{
    QFETCH(float, fps);
    QFETCH(QString, text);
    MainWindow window;
    // A report may arrive while the display is off. It must neither fail for want of a label nor
    // create one.
    window.slotShowFps(fps);
    QVERIFY2(!window.findChild<QLabel*>(), "no label before the display is on");
    window.enableFpsDisplay();
    auto* label = window.findChild<QLabel*>();
    QVERIFY(label);
    // The earlier report is not kept: for 9.5 the new label still starts at 00.00 and shows 09.50
    // only after the next report.
    QCOMPARE(label->text(), QStringLiteral("00.00"));
    window.slotShowFps(fps);
    QCOMPARE(label->text(), text);
}

// Switches the display on, off and on again. The second switch-on must reuse the label and leave
// one connection to the view, not add another of either.
void TestMainWindow::frameRateLabelMadeOnce()
{
    MainWindow window;
    const QMetaMethod frameRate = QMetaMethod::fromSignal(&WorldView::sigUpdateFrameRate);
    // The count is taken before the first switch-on so that the last check can be relative to it,
    // whatever else already listens to the signal.
    const int before = ReceiverCount::of(window.worldView_, frameRate);
    // The slot is protected, so the test cannot call it directly. invokeMethod finds it by name
    // and returns false if the name or the argument type does not match.
    QVERIFY(QMetaObject::invokeMethod(&window, "slotToggleShowFps", Q_ARG(bool, true)));
    QLabel* label = window.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("00.00"));
    emit window.worldView_->sigUpdateFrameRate(12.5f);
    QCOMPARE(label->text(), QStringLiteral("12.50"));

    // Off: the label keeps its last text and later reports are ignored.
    QVERIFY(QMetaObject::invokeMethod(&window, "slotToggleShowFps", Q_ARG(bool, false)));
    emit window.worldView_->sigUpdateFrameRate(3.0f);
    QCOMPARE(label->text(), QStringLiteral("12.50"));

    QVERIFY(QMetaObject::invokeMethod(&window, "slotToggleShowFps", Q_ARG(bool, true)));
    QCOMPARE(window.findChildren<QLabel*>().size(), 1);
    QCOMPARE(window.findChild<QLabel*>(), label);
    // Switching on resets the text, so the 12.50 from before the pause does not pass for a current
    // rate.
    QCOMPARE(label->text(), QStringLiteral("00.00"));
    // One more than at the start, although the display was switched on twice: switching off has to
    // drop the connection, or each report would be handled twice.
    QCOMPARE(ReceiverCount::of(window.worldView_, frameRate), before + 1);
}

// Spontaneous means that the event comes from the window system, as when the user drags the
// window. Only such events may change the stored rectangle, and the frameless flag decides which
// rectangle is taken.
void TestMainWindow::storedGeometry_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<bool>("spontaneous");
    QTest::addColumn<bool>("resize");
    QTest::newRow("user move, framed") << false << true << false;
    QTest::newRow("user move, frameless") << true << true << false;
    QTest::newRow("user resize, framed") << false << true << true;
    QTest::newRow("program move") << false << false << false;
    QTest::newRow("program resize") << false << false << true;
}

// Sends the window one made-up move or resize event and reads back the stored rectangle. The
// window is shown first, because its frame is known only once the window system has put it on
// screen.
void TestMainWindow::storedGeometry()
{
    QFETCH(bool, frameless);
    QFETCH(bool, spontaneous);
    QFETCH(bool, resize);
    MainWindow window;
    window.setWindowFlag(Qt::FramelessWindowHint, frameless);
    window.setGeometry(120, 140, 500, 300);
    // A view without scene refuses to paint; the window's frame is what counts here.
    window.worldView_->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Deadline::generousMs));

    std::unique_ptr<QEvent> event;
    // The event carries the window's present size or position, so it agrees with the geometry the
    // window reports. Only the old value is invented.
    if (resize)
        event = std::make_unique<QResizeEvent>(window.size(), QSize(400, 200));
    else
        event = std::make_unique<QMoveEvent>(window.pos(), QPoint(0, 0));
    // sendEvent would mark the event as the program's own: notify keeps the mark set here.
    if (spontaneous)
        QSpontaneKeyEvent::setSpontaneous(event.get());
    // The event goes straight to notify and its type is the only thing that varies besides the
    // mark, so the window's handlers see it before this call returns.
    QCoreApplication::instance()->notify(&window, event.get());

    // A program event leaves the initial rectangle. For a user event a framed window stores the
    // outer rectangle with title bar and borders, and a frameless one its plain geometry.
    const QRect expected = !spontaneous ? QRect(0, 0, 640, 480)
                           : frameless  ? window.geometry()
                                        : window.frameGeometry();
    QCOMPARE(window.storedGeometry(), expected);
}

// The title index counts from zero: index 1 with the titles First and Equinox map picks the
// second. With -1, or with no entry for the application, the form's own title stays.
void TestMainWindow::title_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("title");
    QTest::newRow("a chosen title")
        << "<application id=\"3\" type=\"2\" name=\"Map\" titleIndex=\"1\"><title text=\"First\"/>"
           "<title text=\"Equinox map\"/></application>"
        << "Equinox map";
    QTest::newRow("title index -1") << "<application id=\"3\" type=\"2\" name=\"Map\" titleIndex=\"-1\">"
                                       "<title text=\"First\"/></application>"
                                    << "2D View - WUX";
    QTest::newRow("no entry for the application") << "<application id=\"8\" type=\"1\" name=\"Viewer\"/>"
                                                  << "2D View - WUX";
}

void TestMainWindow::title()
{
    QFETCH(QString, application);
    QFETCH(QString, title);
    MessageLog log; // the broker is absent: its connection error is expected
    ProjectFile project;
    project.application = application;
    MainWindow window;
    QCOMPARE(window.startUp(settings(project)), 0);
    QCOMPARE(window.windowTitle(), title);
}

// Checks a successful start in two ways: by counting the receivers of the controller's signals,
// and by emitting some of them to see the effect in the window.
void TestMainWindow::startUpWiresTheWindow()
{
    MessageLog log;
    MainWindow window;
    QCOMPARE(window.startUp(settings(ProjectFile())), 0);
    Orbiscan::App::Orbiscan* controller = window.controller();
    QVERIFY(controller);
    // A map application's entry takes the program's name.
    QCOMPARE(controller->getProject()->getSelfApplication()->getAppName(), QStringLiteral("Kartovian"));
    QVERIFY(window.worldView_->scene());
    // The view must show the controller's own scene. The cast brings both pointers to the same
    // type for the comparison.
    QCOMPARE(static_cast<QGraphicsScene*>(controller->getScene()), window.worldView_->scene());

    // The save request reaches the controller, then the window.
    QCOMPARE(ReceiverCount::of(controller->getTimeLoop(), "sigSendSaveStateCommandsRequired()"), 2);
    const char* relays[] = {"sigStatusBar(QString,int)",
                            "sigSetWindowGeometry(QRect)",
                            "sigSetAlwaysOnTop(bool)",
                            "sigSetFrameless(bool)",
                            "sigWindowMenusVisibilityChanged(bool)",
                            "sigSetViewInfos(double,double,double,double)",
                            "sigSetSelectedObject(QString)",
                            "sigSendSaveWindowRequired()",
                            "sigTakeScreenshot(QString)",
                            "sigActivateWindow()",
                            "sigReverseTime(bool)",
                            "sigFlashText(QString)"};
    // Exactly one receiver each: none would mean a relay that was not connected, two would carry
    // out a single request twice. The signal's text is the failure message, so it names the relay
    // at fault.
    for (const char* relay : relays)
        QVERIFY2(ReceiverCount::of(controller, relay) == 1, relay);

    // The controller's status texts and the time direction reach the window.
    emit controller->sigStatusBar(QStringLiteral("from the controller"), 0);
    QCOMPARE(window.statusBar_->currentMessage(), QStringLiteral("from the controller"));
    emit window.worldView_->sigStatusBar(QStringLiteral("from the view"), 0);
    QCOMPARE(window.statusBar_->currentMessage(), QStringLiteral("from the view"));
    QSignalSpy reverse(&window, &MainWindow::sigReverseTime);
    // Emitted at the time loop and not at the window, so the signal has to come all the way
    // through. The value false must arrive unchanged, and only once.
    emit controller->getTimeLoop()->sigReverseTime(false);
    QCOMPARE(reverse.count(), 1);
    QCOMPARE(reverse.first().first().toBool(), false);
}

// Covers two points of failure. An unknown projection is found after the controller was made, so
// the window holds it. A file that cannot be parsed fails earlier, and the window has none.
void TestMainWindow::failedStartUpKeepsNoController()
{
    ProjectFile project;
    project.projection = QStringLiteral("Nowhere");
    {
        MainWindow window;
        try {
            window.startUp(settings(project, QStringLiteral("unknown-projection.xml")));
            // Reached only if startUp returns. The macro records the failure and leaves the test
            // without throwing, so the handler below does not see it.
            QFAIL("no exception");
        } catch (const MyException& e) {
            QCOMPARE(e.getText(), QStringLiteral("Unknown map projection : Nowhere"));
        }
        // The controller was made: the window keeps it and deletes it.
        QVERIFY(window.controller());
    }
    // The first window is destroyed at the end of its block, which also runs the destructor after
    // a failed start. The second begins with no controller.
    MainWindow window;
    CommandLine broken = settings(ProjectFile());
    // The settings are made from a valid project first, so the path and the other values are good.
    // Only then is the file overwritten.
    QFile file(broken.projectFile.filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The project element is never closed, so the text is not well-formed XML.
    file.write("<project version=\"1\">\n<time start=\"x\"/>\n");
    file.close();
    QVERIFY_EXCEPTION_THROWN(window.startUp(broken), MyException);
    QVERIFY(!window.controller());
}

// Records the order in which the parts of a started window are destroyed. The handlers use an
// updater that goes with the controller, so they must be gone before it, and the view goes last.
void TestMainWindow::destructionReleasesHandlersFirst()
{
    MessageLog log;
    // On the heap, so that the test decides when the destructor runs and can read the order
    // afterwards.
    auto* window = new MainWindow;
    QCOMPARE(window->startUp(settings(ProjectFile())), 0);
    auto* pointEditor = new Orbiscan::App::PointEditorHandler;
    auto* measures = new Orbiscan::App::MeasuresHandler;
    // The test passes handlers of its own to have pointers whose destroyed signal it can watch. It
    // does not delete them: they go with the window.
    window->worldView_->setHandlers(pointEditor, measures);
    QStringList order;
    connect(pointEditor, &QObject::destroyed, this, [&order] { order << QStringLiteral("point editor"); });
    connect(measures, &QObject::destroyed, this, [&order] { order << QStringLiteral("measures"); });
    // The project goes with the controller, together with the updater the handlers use.
    connect(window->controller()->getProject(), &QObject::destroyed, this,
            [&order] { order << QStringLiteral("controller"); });
    connect(window->worldView_, &QObject::destroyed, this, [&order] { order << QStringLiteral("view"); });
    delete window;
    // The list is compared as a whole, so a part that is not destroyed, or is destroyed twice,
    // fails as well as a wrong order.
    QCOMPARE(order, QStringList({"point editor", "measures", "controller", "view"}));
}

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
