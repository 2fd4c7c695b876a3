#include "App/MainWindow.h"

#include "App/CommandLine.h"
#include "App/Orbiscan.h"
#include "App/TimeLoop.h"
#include "App/WorldView.h"
#include "Carto/Project.h"
#include "Graphics/GraphicsProcessValues.h"

#include <CommonApplication.h>
#include <MyTime.h>
#include <WuxResources.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMoveEvent>
#include <QResizeEvent>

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
    actions_.clear();
}

int MainWindow::initialize(const QStringList& /*arguments*/)
{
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
    if (!fpsLabel_) {
        fpsLabel_ = new QLabel(this);
        connect(worldView_, &WorldView::sigUpdateFrameRate, this, &MainWindow::slotShowFps);
        statusBar_->addPermanentWidget(fpsLabel_, 0);
    }
    fpsLabel_->setText(QString::asprintf("%05.2f", double(fps)));
}

void MainWindow::slotSendStoreCommands()
{
}

void MainWindow::slotSendWindow()
{
}

void MainWindow::slotTakeScreenshot(QString /*screenshotPath*/)
{
}

void MainWindow::slotActivateWindow()
{
}

void MainWindow::slotSetWindowGeometry(QRect /*rect*/)
{
}

void MainWindow::slotSetAlwaysOnTop(bool /*alwaysOnTop*/)
{
}

void MainWindow::slotSetFrameless(bool /*frameless*/)
{
}

void MainWindow::slotSetViewInfos(double /*scaleX*/, double /*scaleY*/, double /*scrollX*/, double /*scrollY*/)
{
}

void MainWindow::slotSetSelectedObject(QString /*selectedEntityName*/)
{
}

void MainWindow::slotShowContextMenu(QPoint /*clickedPos*/, QString /*clickedEntity*/)
{
}

void MainWindow::slotToggleToolbar(bool /*checked*/)
{
}

void MainWindow::slotNormalModeChanged(bool /*checked*/)
{
}

void MainWindow::slotEditModeChanged(bool /*checked*/)
{
}

void MainWindow::slotSingleMeasureChanged(bool /*checked*/)
{
}

void MainWindow::slotChainedMeasureChanged(bool /*checked*/)
{
}

void MainWindow::slotCentralMeasureChanged(bool /*checked*/)
{
}

void MainWindow::slotClearMeasuresTriggered()
{
}

void MainWindow::slotManipulationModeChanged(ManipulationMode /*previousMode*/, ManipulationMode /*newMode*/)
{
}

void MainWindow::slotToggleShowFps(bool show)
{
    showFps_ = show;
    slotShowFps(0);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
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
    storedGeometry_ = windowFlags().testFlag(Qt::FramelessWindowHint) ? geometry() : frameGeometry();
}

void MainWindow::createActions()
{
}

} // namespace App
} // namespace Orbiscan
