#pragma once

#include "App/ManipulationMode.h"
#include "ui_MainWindow.h"

#include <CommonMainWindow.h>

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QAction;
class QIcon;
class QLabel;
class QMenu;

namespace Orbiscan {
namespace App {

struct CommandLine;
class Orbiscan;

/*!
 * The program's one main window: the map view in its form, a tool bar hidden at start and a
 * status bar with the frame-rate label.
 *
 * Life: the program entry creates it without parent; the constructor makes it the process-wide
 * mainWindowInstance before anything else, so that the sensor traces built during start-up find
 * it. The application object then calls initialize() once, which reads the command line, creates
 * the controller, wires it to the window and the view, attaches the view and starts the broker
 * link. The destructor first lets the view delete its handlers (their markers and measuring
 * lines leave the updater while it exists), then deletes the controller, then the widgets go.
 *
 * Rectangles the window stores or is given are frame rectangles, except while it is frameless,
 * when they are client rectangles.
 */
class MainWindow : public CommonMainWindow, public Ui::DesignerMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /*!
     * Reads the command line of the application (the argument is not used) and starts the
     * program. Returns 0 once the view is attached and the broker connection is under way.
     * \throws MyException for a bad command line, and what the controller throws (an unreadable
     * project, an unusable initial state); the window keeps what was made until then
     */
    int initialize(const QStringList& arguments) override;
    /*!
     * The start-up of initialize() from settings already read: the controller, the project's
     * title, the actions, the window's connections, the view attached, the broker link started.
     * Returns 0. \throws MyException what the controller throws
     */
    int startUp(const CommandLine& settings);
    void applyStoredGeometry() override;
    void enableFpsDisplay() override;

    //! The controller; null before initialize() has created it.
    Orbiscan* controller() const { return controller_; }
    //! The window rectangle that moves and resizes by the user keep.
    QRect storedGeometry() const { return storedGeometry_; }
    //! The frame rectangle as "x y width height".
    QString windowGeometryString() const;
    //! "Default" in the fit mode, else the two scales and the two scroll values.
    QString viewInfosString() const;
    QString selectedObjectName() const;
    //! Where a screenshot asked for as \a screenshotPath goes: ".png" added, a relative path
    //! reduced to its file name and resolved by the project.
    QString screenshotFilePath(const QString& screenshotPath) const;
    /*!
     * The client rectangle of a window whose frame rectangle is \a frame, the frame's widths
     * being \a margins: at least one pixel wide and high, however narrow the frame, and at most
     * QWIDGETSIZE_MAX. None when the window would leave the int coordinates of the window
     * system and the framework, whatever size the framework then gives the client.
     */
    static std::optional<QRect> clientGeometry(const QRect& frame, const QMargins& margins);

signals:
    void sigClearTrace();
    void sigReverseTime(bool forward);

public slots:
    //! Shows \a message for \a timeout seconds (0: until the next one); a negative time-out clears.
    void slotStatusBar(QString message, int timeout);
    //! Shows \a fps as "%05.2f" while the frame-rate display is on; the label is made on first use.
    void slotShowFps(float fps);
    void slotSendStoreCommands();
    void slotSendWindow();
    /*!
     * Grabs the map view as it shows it now, at its device resolution, and has the controller's
     * screenshot writer write it. A view of more device pixels than
     * ScreenshotWriter::maximumPixels is refused before anything is grabbed.
     */
    void slotTakeScreenshot(QString screenshotPath);
    void slotActivateWindow();
    void slotSetWindowGeometry(QRect rect);
    void slotSetAlwaysOnTop(bool alwaysOnTop);
    void slotSetFrameless(bool frameless);
    void slotSetViewInfos(double scaleX, double scaleY, double scrollX, double scrollY);
    void slotSetSelectedObject(QString selectedEntityName);

protected slots:
    void slotShowContextMenu(QPoint clickedPos, QString clickedEntity);
    void slotToggleToolbar(bool checked);
    void slotNormalModeChanged(bool checked);
    void slotEditModeChanged(bool checked);
    void slotSingleMeasureChanged(bool checked);
    void slotChainedMeasureChanged(bool checked);
    void slotCentralMeasureChanged(bool checked);
    void slotClearMeasuresTriggered();
    void slotManipulationModeChanged(ManipulationMode previousMode, ManipulationMode newMode);
    void slotToggleShowFps(bool show);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    //! Remembers the frame rectangle, or the client rectangle of a frameless window.
    void storeGeometry();
    /*!
     * What a mode action's check asks for: checked switches the view to \a mode; unchecked goes
     * back to the normal mode when \a mode is the one the view last reported, and does nothing
     * otherwise. Nothing while the checks are being brought in step with the view. The actions
     * connect their triggers, not their checks, so nothing in the program calls it.
     */
    void applyModeCheck(ManipulationMode mode, bool checked);
    //! Switches the view to \a mode: the one switch the mode actions go through.
    void applyManipulationMode(ManipulationMode mode);
    //! The actions of the tool bar and the context menu.
    void createActions();
    //! One action, child of the window, with its tool tip "text (shortcut)".
    QAction* createAction(QString text, QString shortcut, QIcon icon, bool checkable, bool checked);
    //! Runs \a menu modally at \a position; tests replace it.
    virtual void runMenu(QMenu* menu, const QPoint& position);
    //! The frame's widths around the client rectangle; tests replace it (offscreen has no frame).
    virtual QMargins frameMargins() const;
    //! The broker line that stores \a command for a later replay.
    static QString storeLine(const QString& command);

private:
    Orbiscan* controller_ = nullptr;
    QRect storedGeometry_ = QRect(0, 0, 640, 480);
    QList<QAction*> actions_;
    bool showFps_ = false;
    QLabel* fpsLabel_ = nullptr;
    bool alwaysOnTop_ = false;
    ManipulationMode manipulationMode_ = NormalMode;
    bool updatingModeChecks_ = false;
    QAction* normalModeAction_ = nullptr;
    QAction* editModeAction_ = nullptr;
    QAction* singleMeasureAction_ = nullptr;
    QAction* chainedMeasureAction_ = nullptr;
    QAction* centralMeasureAction_ = nullptr;
    QAction* showToolbarAction_ = nullptr;
    QAction* closeAction_ = nullptr;
};

} // namespace App
} // namespace Orbiscan
