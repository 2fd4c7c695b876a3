#pragma once

#include <CommonGlobalEventManager.h>

#include <QObject>
#include <QString>

class CommonProject;

namespace Orbiscan {
namespace Graphics {
class Scene;
}
namespace Carto {

class Body;
class Updater;

/*!
 * The project's registry of event managers and loaded event files, as the broker's event
 * commands reach it. The library's part holds every datum.
 *
 * Life: built by the factory; attachEventManagers once per body after the body and its tracks
 * are built (trackable satellites' managers are initialised, the others leave the registry);
 * then the slots load, reload and unload files and switch the labels.
 */
class GlobalEventManager : public QObject, public CommonGlobalEventManager
{
    Q_OBJECT

public:
    explicit GlobalEventManager(CommonProject* project);
    ~GlobalEventManager() override;

    void attachEventManagers(Body* body, Graphics::Scene* scene, Updater* updater);

public slots:
    void slotEventLoadFile(QString eventFile, QString satFullName);
    void slotEventReloadFile(QString eventFile);
    void slotEventUnloadFile(QString eventFile);
    //! Labels on or off for every event; seen at the next paint.
    void slotSetAllEventTextVisible(bool visible);

private:
    void refreshManagersOf(CommonFileCcsds* file);
};

} // namespace Carto
} // namespace Orbiscan
