/*
 * Joins the controller, the map view and the window's own actions, and sends the window's state
 * out through the time loop as text lines. startUp builds the controller, so it has to run before
 * any slot that uses it. Requests arrive as signals of the controller and end in slots here; a
 * change of manipulation mode goes to the view first, and the checks of the actions follow when
 * the view reports it. Window rectangles pass through storedGeometry_, which survives the hiding
 * and showing that a change of window flags brings.
 */
#include "App/MainWindow.h"

#include "App/CommandLine.h"
#include "App/Orbiscan.h"
#include "App/ScreenshotWriter.h"
#include "App/TimeLoop.h"
#include "App/WorldView.h"
#include "Carto/Project.h"
#include "Graphics/GraphicsProcessValues.h"

#include <CommonApplication.h>
#include <MyTime.h>
#include <SystemTools.h>
#include <WuxResources.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>
#include <QTransform>

#include <QDir>
#include <QLabel>
#include <QMoveEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Orbiscan {
namespace App {

namespace {

// The type number of the suite's map viewers in a project's application entries.
constexpr int mapApplicationType = 2;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : CommonMainWindow(parent)
{
    mainWindowInstance = this;
    QCoreApplication::addLibraryPath(QDir::toNativeSeparators(WuxResources::libsDirPath()));
    // The tool bar, status bar and view come from the form, so nothing may touch them before this
    // call.
    setupUi(this);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->hide();
    // The clock thread's ticks carry a MyTime through a queued connection.
    qRegisterMetaType<MyTime>("MyTime");
}

MainWindow::~MainWindow()
{
    // The handlers' markers and measuring lines unregister from the updater, which the
    // controller deletes: they go first.
    worldView_->releaseHandlers();
    delete controller_;
    controller_ = nullptr;
    // Empties the list only; the actions are children of the window and are deleted with it.
    actions_.clear();
}

int MainWindow::initialize(const QStringList& /*arguments*/)
{
    // The given arguments are not used: the application's own list is read again, and mid(1) drops
    // the program name in front.
    return startUp(CommandLine::parse(QCoreApplication::arguments().mid(1)));
}

int MainWindow::startUp(const CommandLine& settings)
{
    controller_ = new Orbiscan(settings.applicationId, settings.serverPort, settings.projectFile,
                               settings.dataDirectory, settings.temporaryDirectory, settings.mode);
    controller_->getTimeLoop()->setCloseOnDisconnected(settings.closeOnDisconnected);

    CommonApplication* self = controller_->getProject()->getSelfApplication();
    if (self->getApplicationType() == mapApplicationType)
        self->setAppName(QCoreApplication::applicationName());
    if (self->getTitleIndex() != -1)
        setWindowTitle(self->getTitle());

    // Needs the controller, since two of the actions are connected to its project.
    createActions();

    connect(controller_, &Orbiscan::sigSetWindowGeometry, this, &MainWindow::slotSetWindowGeometry);
    connect(controller_, &Orbiscan::sigSetAlwaysOnTop, this, &MainWindow::slotSetAlwaysOnTop);
    connect(controller_, &Orbiscan::sigSetFrameless, this, &MainWindow::slotSetFrameless);
    connect(controller_, &Orbiscan::sigWindowMenusVisibilityChanged, this, &MainWindow::slotToggleToolbar);
    connect(controller_, &Orbiscan::sigSetViewInfos, this, &MainWindow::slotSetViewInfos);
    connect(controller_, &Orbiscan::sigSetSelectedObject, this, &MainWindow::slotSetSelectedObject);
    // After the controller's own receiver: the project's store lines go out before the window's.
    connect(controller_->getTimeLoop(), &TimeLoop::sigSendSaveStateCommandsRequired, this,
            &MainWindow::slotSendStoreCommands);
    connect(controller_, &Orbiscan::sigSendSaveWindowRequired, this, &MainWindow::slotSendWindow);
    connect(controller_, &Orbiscan::sigTakeScreenshot, this, &MainWindow::slotTakeScreenshot);
    connect(controller_, &Orbiscan::sigActivateWindow, this, &MainWindow::slotActivateWindow);
    connect(controller_, &Orbiscan::sigReverseTime, this, &MainWindow::sigReverseTime);
    connect(controller_, &Orbiscan::sigStatusBar, this, &MainWindow::slotStatusBar);
    connect(worldView_, &WorldView::sigStatusBar, this, &MainWindow::slotStatusBar);
    connect(controller_, &Orbiscan::sigFlashText, worldView_, &WorldView::slotFlashText);
    connect(worldView_, &WorldView::sigRequestContextMenu, this, &MainWindow::slotShowContextMenu);
    connect(worldView_, &WorldView::sigManipulationModeChanged, this, &MainWindow::slotManipulationModeChanged);

    // The view and the start come after all connections, so that signals sent during either
    // already reach the slots above.
    controller_->setWorldView(worldView_);
    controller_->start();
    return 0;
}

void MainWindow::applyStoredGeometry()
{
    slotSetWindowGeometry(storedGeometry_);
}

void MainWindow::enableFpsDisplay()
{
    showFps_ = true;
    slotShowFps(0);
}

void MainWindow::slotStatusBar(QString message, int timeout)
{
    // The timeout is in seconds: 2 becomes 2000 ms, 0 keeps the message until another replaces it,
    // and a negative value clears the bar.
    if (timeout < 0) {
        statusBar_->clearMessage();
        return;
    }
    statusBar_->showMessage(message, timeout * 1000);
}

void MainWindow::slotShowFps(float fps)
{
    if (!showFps_)
        return;
    // Built at first use, and the connection with it, so the view's signal is connected once
    // however often the display is switched.
    if (!fpsLabel_) {
        fpsLabel_ = new QLabel(this);
        connect(worldView_, &WorldView::sigUpdateFrameRate, this, &MainWindow::slotShowFps);
        statusBar_->addPermanentWidget(fpsLabel_, 0);
    }
    // At least five characters with two decimals: 9.5 shows as 09.50 and 60 as 60.00.
    fpsLabel_->setText(QString::asprintf("%05.2f", double(fps)));
}

void MainWindow::slotSendStoreCommands()
{
    TimeLoop* loop = controller_->getTimeLoop();
    // Each line wraps one command in another: in fit mode this sends CMD SERVICE StoreCommand CMD
    // PROP ViewInfos Default.
    loop->sendMessage(storeLine(QStringLiteral("CMD PROP ViewInfos %1").arg(viewInfosString())));
    loop->sendMessage(
        storeLine(QStringLiteral("CMD PROP SelectObject \"%1\"").arg(controller_->getSelectedObjectName())));
}

void MainWindow::slotSendWindow()
{
    controller_->getTimeLoop()->sendMessage(
        storeLine(QStringLiteral("CMD PROP WindowGeometry ") + windowGeometryString()));
}

QString MainWindow::windowGeometryString() const
{
    // The outer rectangle with title bar and borders, which is also what slotSetWindowGeometry
    // expects back.
    const QRect frame = frameGeometry();
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

QString MainWindow::viewInfosString() const
{
    if (worldView_->isFitMode())
        return QStringLiteral("Default");
    const QTransform transform = worldView_->transform();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::number(transform.m11(), 'g', 6), QString::number(transform.m22(), 'g', 6))
        .arg(worldView_->horizontalScrollBar()->value())
        .arg(worldView_->verticalScrollBar()->value());
}

QString MainWindow::selectedObjectName() const
{
    return controller_->getSelectedObjectName();
}

QString MainWindow::storeLine(const QString& command)
{
    return QStringLiteral("CMD SERVICE StoreCommand %1").arg(command);
}

QString MainWindow::screenshotFilePath(const QString& screenshotPath) const
{
    QFileInfo info(screenshotPath);
    // A missing or different ending gets .png added, not replaced: map.jpg becomes map.jpg.png,
    // while MAP.PNG stays.
    if (info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        info = QFileInfo(info.filePath() + QStringLiteral(".png"));
    // A relative path loses its directories before the project resolves it: shots/map.png is
    // resolved as map.png. An absolute path is used as it is.
    if (info.isRelative())
        info = controller_->getProject()->resolve(QFileInfo(info.fileName()));
    return info.filePath();
}

void MainWindow::slotTakeScreenshot(QString screenshotPath)
{
    const QString path = screenshotFilePath(screenshotPath);
    // Measured before anything is grabbed, in the device pixels a grab would hold.
    const double ratio = worldView_->devicePixelRatioF();
    // Rounded up, so a part of a pixel counts as a whole one: 801 at a ratio of 1.5 gives 1201.5
    // and so 1202. In 64 bits the product below cannot overflow.
    const qint64 width = qint64(std::ceil(worldView_->width() * ratio));
    const qint64 height = qint64(std::ceil(worldView_->height() * ratio));
    if (width * height > ScreenshotWriter::maximumPixels) {
        qWarning().noquote() << tr("Error creating screenshot: %1").arg(path) +
                                    QStringLiteral(" (the view is %1 x %2 px, more than %3 px in all)")
                                        .arg(width)
                                        .arg(height)
                                        .arg(ScreenshotWriter::maximumPixels);
        return;
    }
    // The grab is the one part that needs the GUI thread; the picture is encoded beside it.
    // Grabbed as QWidget::grab would, at the view's device pixels, into a picture filled first:
    // the view paints opaquely, yet at a device pixel ratio above 1 its frame leaves a line of
    // device pixels unpainted, which a grab would leave as whatever memory held before.
    QImage image(worldView_->size() * ratio, QImage::Format_RGB32);
    // Lets the view paint in its own logical units: at a ratio of 2 a view of 800 x 600 fills the
    // image's 1600 x 1200 device pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(worldView_->palette().color(worldView_->backgroundRole()));
    // The widget's render, frame included, not the scene's (QGraphicsView::render).
    worldView_->renderInto(&image);
    controller_->getScreenshotWriter()->write(image, path);
}

void MainWindow::slotActivateWindow()
{
    // The tools library's, not QWidget's: it also brings back a minimised or hidden window.
    ::activateWindow(this);
}

// Turns a frame rectangle into the client rectangle that setGeometry takes, or nothing when it
// cannot be held in screen coordinates. A frame at 100, 100 of 800 x 600 with margins left 8, top
// 31, right 8 and bottom 8 gives a client at 108, 131 of 784 x 561.
std::optional<QRect> MainWindow::clientGeometry(const QRect& frame, const QMargins& margins)
{
    // Summed in 64 bits: the rectangle comes from the broker (or was stored from it).
    const qint64 low = std::numeric_limits<int>::min();
    const qint64 high = std::numeric_limits<int>::max();
    const qint64 left = qint64(frame.x()) + margins.left();
    const qint64 top = qint64(frame.y()) + margins.top();
    // Room is asked for the largest widget, not for the requested size, so the right and bottom
    // edges still fit an int if the window grows later.
    if (left < low || top < low || left + QWIDGETSIZE_MAX + margins.right() > high ||
        top + QWIDGETSIZE_MAX + margins.bottom() > high)
        return std::nullopt;
    // A frame narrower than its own edges leaves a client of one pixel, not of a negative width.
    const qint64 width = std::max<qint64>(1, qint64(frame.width()) - margins.left() - margins.right());
    const qint64 height = std::max<qint64>(1, qint64(frame.height()) - margins.top() - margins.bottom());
    return QRect(int(left), int(top), int(std::min<qint64>(width, QWIDGETSIZE_MAX)),
                 int(std::min<qint64>(height, QWIDGETSIZE_MAX)));
}

void MainWindow::slotSetWindowGeometry(QRect rect)
{
    // Checked whole, frame included, before the window is touched.
    const bool frameless = windowFlags().testFlag(Qt::FramelessWindowHint);
    // The rectangle describes the outer frame, except for a frameless window, where both are the
    // same and the margins are empty. A refused rectangle leaves the window and storedGeometry_ as
    // they were.
    if (!clientGeometry(rect, frameless ? QMargins() : frameMargins())) {
        qWarning().noquote()
            << tr("Warning: the window rectangle %1 %2 %3 %4 is ignored: with its frame it leaves the screen "
                  "coordinates.")
                   .arg(rect.x())
                   .arg(rect.y())
                   .arg(rect.width())
                   .arg(rect.height());
        return;
    }
    // A hidden window only has the rectangle stored; slotSetAlwaysOnTop and applyStoredGeometry
    // can apply it later.
    if (isVisible()) {
        resize(rect.size());
        if (frameless) {
            setGeometry(rect);
        } else {
            // The frame measured after the resize, which may change it.
            const std::optional<QRect> client = clientGeometry(rect, frameMargins());
            if (client)
                setGeometry(*client);
        }
    }
    // Kept as received, with the frame, so that applying it again does not shrink the window by
    // its margins.
    storedGeometry_ = rect;
}

QMargins MainWindow::frameMargins() const
{
    // Each margin is the gap between the outer and the inner edge: client x 108 and frame x 100
    // give a left margin of 8. A window without a frame gives zeros.
    const QRect client = geometry();
    const QRect frame = frameGeometry();
    // The differences of two screen coordinates, each an int, need more than an int.
    auto width = [](qint64 outer, qint64 inner) {
        return int(std::max<qint64>(0, std::min<qint64>(outer - inner, std::numeric_limits<int>::max())));
    };
    return QMargins(width(client.x(), frame.x()), width(client.y(), frame.y()), width(frame.right(), client.right()),
                    width(frame.bottom(), client.bottom()));
}

void MainWindow::slotSetAlwaysOnTop(bool alwaysOnTop)
{
    setAlwaysOnTop(alwaysOnTop);
    alwaysOnTop_ = alwaysOnTop;
    // Shown before the geometry is set, because slotSetWindowGeometry moves only a visible window.
    // A window that was hidden becomes visible here too.
    show();
    slotSetWindowGeometry(storedGeometry_);
}

void MainWindow::slotSetFrameless(bool frameless)
{
    // Qualified, as QMainWindow has a function of the same name.
    QLayout* layout = Ui::DesignerMainWindow::centralWidget->layout();
    if (frameless) {
        setWindowFlags((windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) |
                       Qt::FramelessWindowHint);
        worldView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        worldView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        statusBar_->hide();
    } else {
        setWindowFlags((windowFlags() & ~Qt::FramelessWindowHint) | Qt::WindowMinimizeButtonHint |
                       Qt::WindowMaximizeButtonHint);
        worldView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        worldView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        layout->setSpacing(1);
        layout->setContentsMargins(3, 3, 3, 3);
        statusBar_->show();
    }
    // Changing the flags hides the window.
    slotSetAlwaysOnTop(alwaysOnTop_);
}

void MainWindow::slotSetViewInfos(double scaleX, double /*scaleY*/, double scrollX, double scrollY)
{
    // Three zeros ask for the fitted view. The vertical scale is not used, so a single scale is
    // passed on.
    if (std::abs(scaleX) <= 1e-12 && std::abs(scrollX) <= 1e-12 && std::abs(scrollY) <= 1e-12)
        worldView_->slotZoomFit();
    else
        worldView_->setViewInfos(scaleX, scrollX, scrollY);
}

void MainWindow::slotSetSelectedObject(QString selectedEntityName)
{
    if (!selectedEntityName.isEmpty())
        controller_->selectObject(selectedEntityName);
}

void MainWindow::slotShowContextMenu(QPoint clickedPos, QString /*clickedEntity*/)
{
    QMenu* menu = new QMenu(this);
    // The menu only refers to the window's actions, so deleting it after use leaves them intact.
    menu->addActions(actions_);
    runMenu(menu, clickedPos);
    delete menu;
}

void MainWindow::runMenu(QMenu* menu, const QPoint& position)
{
    menu->exec(position);
}

void MainWindow::slotToggleToolbar(bool checked)
{
    toolBar_->setVisible(checked);
    // When the check changes, its toggled signal calls this slot once more with the same value;
    // the second setChecked changes nothing and so ends the loop.
    if (showToolbarAction_)
        showToolbarAction_->setChecked(checked);
}

void MainWindow::slotNormalModeChanged(bool /*checked*/)
{
    applyManipulationMode(NormalMode);
}

// Calls made while the checks are being set switch nothing. The checked state is not used:
// choosing the active mode again just requests it again.
void MainWindow::slotEditModeChanged(bool /*checked*/)
{
    if (!updatingModeChecks_)
        applyManipulationMode(EditMode);
}

void MainWindow::slotSingleMeasureChanged(bool /*checked*/)
{
    if (!updatingModeChecks_)
        applyManipulationMode(SingleMeasureMode);
}

void MainWindow::slotChainedMeasureChanged(bool /*checked*/)
{
    if (!updatingModeChecks_)
        applyManipulationMode(ChainedMeasureMode);
}

void MainWindow::slotCentralMeasureChanged(bool /*checked*/)
{
    if (!updatingModeChecks_)
        applyManipulationMode(CentralMeasureMode);
}

void MainWindow::applyModeCheck(ManipulationMode mode, bool checked)
{
    // The checks that slotManipulationModeChanged sets only follow the view; they switch nothing.
    if (updatingModeChecks_)
        return;
    if (checked)
        applyManipulationMode(mode);
    else if (mode == manipulationMode_)
        applyManipulationMode(NormalMode);
}

void MainWindow::applyManipulationMode(ManipulationMode mode)
{
    // Only asks the view; manipulationMode_ and the checks change in slotManipulationModeChanged,
    // once the view reports the new mode.
    worldView_->setManipulationMode(mode);
}

void MainWindow::slotClearMeasuresTriggered()
{
    worldView_->clearMeasures();
}

void MainWindow::slotManipulationModeChanged(ManipulationMode /*previousMode*/, ManipulationMode newMode)
{
    updatingModeChecks_ = true;
    manipulationMode_ = newMode;
    // The order has to match the numbers of the modes, as the index is compared with the mode: 3
    // checks the chained measure and unchecks the other four. Before createActions the entries are
    // null and skipped.
    QAction* modes[] = {normalModeAction_, editModeAction_, singleMeasureAction_, chainedMeasureAction_,
                        centralMeasureAction_};
    for (int mode = 0; mode < 5; ++mode)
        if (modes[mode])
            modes[mode]->setChecked(mode == int(newMode));
    updatingModeChecks_ = false;
}

void MainWindow::slotToggleShowFps(bool show)
{
    showFps_ = show;
    slotShowFps(0);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    // Only events from the window system, such as the user dragging the window, update the stored
    // rectangle; those that Qt sends within the program do not.
    if (event->spontaneous())
        storeGeometry();
    CommonMainWindow::moveEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    if (event->spontaneous())
        storeGeometry();
    CommonMainWindow::resizeEvent(event);
}

void MainWindow::storeGeometry()
{
    // Same form as slotSetWindowGeometry takes: with the frame, or the bare window when frameless,
    // so that the rectangle can be applied again unchanged.
    storedGeometry_ = windowFlags().testFlag(Qt::FramelessWindowHint) ? geometry() : frameGeometry();
}

QAction* MainWindow::createAction(QString text, QString shortcut, QIcon icon, bool checkable, bool checked)
{
    QAction* action = new QAction(this);
    action->setText(text);
    action->setShortcut(QKeySequence(shortcut, QKeySequence::NativeText));
    action->setToolTip(QStringLiteral("%1 (%2)").arg(text, action->shortcut().toString(QKeySequence::PortableText)));
    action->setIcon(icon);
    // Checkable first, because setChecked has no effect on an action that is not checkable.
    action->setCheckable(checkable);
    action->setChecked(checked);
    return action;
}

void MainWindow::createActions()
{
    // The list gets its entries in call order, which becomes the order in the context menu and the
    // tool bar.
    auto separator = [this]() {
        QAction* action = new QAction(this);
        action->setSeparator(true);
        actions_ << action;
    };
    auto make = [this](const char* text, const char* icon, const char* shortcut, bool checkable, bool checked) {
        QAction* action = createAction(tr(text), tr(shortcut), QIcon(QString::fromLatin1(icon)), checkable, checked);
        actions_ << action;
        return action;
    };
    // The mode numbers run from 0 to 4 in the order of the actions here. The slots listen to
    // triggered, which setChecked does not emit, so setting a check by code does not switch the
    // mode.
    normalModeAction_ = make("Normal Mode", ":/resources/cursor", "F4", true, manipulationMode_ == 0);
    connect(normalModeAction_, SIGNAL(triggered(bool)), this, SLOT(slotNormalModeChanged(bool)));
    editModeAction_ = make("Create Points", ":/resources/mapEditing", "F5", true, manipulationMode_ == 1);
    connect(editModeAction_, SIGNAL(triggered(bool)), this, SLOT(slotEditModeChanged(bool)));
    separator();
    singleMeasureAction_ = make("Single Measure", ":/resources/singleMeasure", "F6", true, manipulationMode_ == 2);
    connect(singleMeasureAction_, SIGNAL(triggered(bool)), this, SLOT(slotSingleMeasureChanged(bool)));
    chainedMeasureAction_ = make("Chained Measures", ":/resources/multiMeasures", "F7", true, manipulationMode_ == 3);
    connect(chainedMeasureAction_, SIGNAL(triggered(bool)), this, SLOT(slotChainedMeasureChanged(bool)));
    centralMeasureAction_ = make("Central Measures", ":/resources/centralMeasure", "F8", true, manipulationMode_ == 4);
    connect(centralMeasureAction_, SIGNAL(triggered(bool)), this, SLOT(slotCentralMeasureChanged(bool)));
    connect(make("Clear Measures", ":/resources/removeMeasures", "F9", false, false), SIGNAL(triggered()), this,
            SLOT(slotClearMeasuresTriggered()));
    separator();
    connect(make("Zoom &Fit", ":/resources/zoomFit", "Ctrl+F", false, false), SIGNAL(triggered()), worldView_,
            SLOT(slotZoomFit()));
    connect(make("Zoom &In", ":/resources/zoomIn", "Ctrl+I", false, false), SIGNAL(triggered()), worldView_,
            SLOT(slotZoomIn()));
    connect(make("Zoom &Out", ":/resources/zoomOut", "Ctrl+O", false, false), SIGNAL(triggered()), worldView_,
            SLOT(slotZoomOut()));
    separator();
    Carto::Project* project = controller_->getProject();
    connect(make("Toggle &Satellite Visibility", ":/resources/defaultSatellite", "Ctrl+S", true, false),
            SIGNAL(triggered()), project, SLOT(slotToggleSatellitesVisible()));
    connect(make("Toggle &Ground Station Visibility", ":/resources/groundStation", "Ctrl+G", true, false),
            SIGNAL(triggered()), project, SLOT(slotToggleStationsVisible()));
    connect(make("Clear All Sensor &Swath", ":/image/clear", "Ctrl+T", false, false), SIGNAL(triggered()), this,
            SIGNAL(sigClearTrace()));
    separator();
    showToolbarAction_ = make("Show toolbar", ":/resources/toolBar", "F12", true, toolBar_->isVisible());
    showToolbarAction_->setChecked(toolBar_->isVisible());
    // Connected after the check is set, so that the start value does not run the slot; toggled
    // also reports changes made by code.
    connect(showToolbarAction_, SIGNAL(toggled(bool)), this, SLOT(slotToggleToolbar(bool)));
    closeAction_ = make("Close Window", ":/resources/close", "Alt+F4", false, false);
    connect(closeAction_, SIGNAL(triggered()), this, SLOT(close()));

    // Added to the window itself so that the shortcuts work while the tool bar is hidden.
    addActions(actions_);
    toolBar_->addActions(actions_);

    // Kept out of actions_: it has no menu entry or button and is reached by its key alone.
    QAction* fps = new QAction(this);
    fps->setShortcut(QKeySequence(tr("\u00b2"), QKeySequence::NativeText));
    fps->setCheckable(true);
    fps->setChecked(false);
    connect(fps, SIGNAL(toggled(bool)), this, SLOT(slotToggleShowFps(bool)));
    addAction(fps);
}

} // namespace App
} // namespace Orbiscan
