#pragma once

#include "App/ScreenshotWriter.h"
#include "App/TimeLoop.h"
#include "Carto/UpdatableMode.h"
#include "Geometry/SceneCoord.h"

#include <MyTime.h>

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QQuaternion>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

namespace Orbiscan {
namespace Carto {
class Factory;
class Project;
class Updater;
} // namespace Carto
namespace Graphics {
class Scene;
}
namespace App {

class BrokerProtocol;
class WorldView;

/*!
 * The application controller: ties the broker link, the mission model and the map view
 * together.
 *
 * Life: the main window's start-up constructs it from the command line; the constructor loads
 * the project, sets the tile-cache root, gives the start time to the time loop and wires every
 * time-loop signal to its one receiver (the project, the updater, this controller's slots and
 * relay signals). The window then connects the relays onward and calls setWorldView once, which
 * builds the world scene on the project's projection, lets the project create its entities, runs
 * the first update and reads the display precisions; then start() once, which connects to the
 * broker and starts the clock. The main window deletes it.
 *
 * A throw from the constructor leaves nothing behind; a throw from setWorldView leaves the
 * controller as constructed, with the view detached (the scene, once made, lives on: entities
 * may already hold its items).
 *
 * Ownership: the time loop and the screenshot writer by value; the whitelist, the project, the
 * entity factory and the updater owned; the world scene made here and never deleted, since it
 * must outlive the project. Everything here runs on the GUI thread; the clock's ticks arrive
 * queued. The destructor first waits for the screenshots asked for and sends the answers that
 * waited for them.
 */
class Orbiscan : public QObject
{
    Q_OBJECT

public:
    /*!
     * \param serverPort 0 keeps the time loop's default port
     * \param temporaryDirectory a QDir of the empty path (or of the working directory) counts as
     * none: the tile cache then sits in the parent of the program's directory
     * \throws MyException the reader's text for a project file that cannot be read, and "Cannot
     * load project: %1" (the path) when it gives no project of this program
     */
    Orbiscan(int applicationId, int serverPort, const QFileInfo& projectFile, const QDir& dataDirectory,
             const QDir& temporaryDirectory, Carto::UpdatableMode mode);
    ~Orbiscan() override;

    /*!
     * Attaches the view: scene on the project's projection, overlay text, the view's and the
     * scene's connections, the project's entities, the updater for the view, the first refresh
     * and update at the start time, then the display precisions.
     * \throws MyException what the projection and the project's initialisation throw ("Unknown
     * map projection : %1", the initial-state messages); the view is then detached again
     */
    void setWorldView(WorldView* view);
    //! Connects to the broker and starts the clock; after setWorldView.
    void start();

    TimeLoop* getTimeLoop() { return &timeLoop_; }
    //! Where the main window's screenshots are written; synchronisations wait for them.
    ScreenshotWriter* getScreenshotWriter() { return &screenshots_; }
    Carto::Project* getProject() const { return project_; }
    //! The scene made by setWorldView; null before.
    Graphics::Scene* getScene() const { return scene_; }

    //! The name (item data 0) of the item the view keeps centred; empty when none.
    QString getSelectedObjectName() const;
    //! Selects the topmost item whose name is exactly \a name; none when no item has it.
    void selectObject(const QString& name);

signals:
    void sigStatusBar(QString message, int timeout);
    void sigSetWindowGeometry(QRect rect);
    void sigSetAlwaysOnTop(bool alwaysOnTop);
    void sigSetFrameless(bool frameless);
    void sigWindowMenusVisibilityChanged(bool visible);
    void sigSetViewInfos(double scaleX, double scaleY, double scrollX, double scrollY);
    void sigSetSelectedObject(QString selectedEntityName);
    void sigSendSaveWindowRequired();
    void sigTakeScreenshot(QString screenshotPath);
    void sigActivateWindow();
    void sigReverseTime(bool forward);
    void sigFlashText(QString message);

public slots:
    //! Updates and repaints the map at \a dateSimu unless a frame is pending; always keeps the time.
    void slotTick(MyTime dateSimu);
    /*!
     * Handles what is pending, then answers "CMD SERVICE Synchronized" once every screenshot
     * asked for before is written. The event loop goes on meanwhile; lines sent after the
     * request wait behind its answer.
     */
    void slotSynchroRequested();
    //! Asks the broker for \a newTime, held inside the project's span, and for a pause.
    void slotSetTime(MyTime newTime);

protected slots:
    void slotOnUpdateProjectionCenter(Geometry::SceneCoord startPoint, Geometry::SceneCoord endPoint);
    void slotOnNewProjectionCenterFromCommand(QQuaternion newCenter);
    void slotDisplayPickedCoordinates(Geometry::SceneCoord previousPick, Geometry::SceneCoord currentPick,
                                      bool displayDistance);
    void slotDisplayProjectionCenter();
    void slotCreateROI(QString name, QString bodyName, QStringList coordinates);
    void slotSendStoreCommands();

private:
    void connectTimeLoop();
    void readDisplayPrecisions();
    WorldView* view() const;
    //! The frame held for its tracks is painted: a tick held meanwhile runs.
    void framePresented();

    Carto::UpdatableMode mode_;
    TimeLoop timeLoop_;
    // After the time loop: the answers it holds for are sent through it.
    ScreenshotWriter screenshots_;
    BrokerProtocol* brokerProtocol_ = nullptr;
    Carto::Project* project_ = nullptr;
    Graphics::Scene* scene_ = nullptr;
    Carto::Updater* updater_ = nullptr;
    MyTime currentTime_;
    // While the map's frame waits for its tracks' picture: whether a tick came, and its time.
    bool tickHeld_ = false;
    MyTime heldTick_;
    // The project keeps a pointer to it for the parts it creates later; deleted after the project.
    std::unique_ptr<Carto::Factory> factory_;
};

} // namespace App
} // namespace Orbiscan
