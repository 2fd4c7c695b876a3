#include "CommonGlobalEventManager.h"

#include "CommonDataCcsds.h"
#include "CommonEvent.h"
#include "CommonEventManager.h"
#include "CommonEventType.h"
#include "CommonEventTypeManager.h"
#include "CommonFactory.h"
#include "CommonFileCcsds.h"
#include "CommonProject.h"
#include "CommonSatellite.h"
#include "ProjectPaths.h"
#include <MyException.h>

#include <QCoreApplication>

CommonGlobalEventManager::CommonGlobalEventManager(CommonProject* project)
    : CommonProjectPart(project)
{
}

CommonGlobalEventManager::~CommonGlobalEventManager() = default;

QList<CommonEventManager*> CommonGlobalEventManager::getEventManagers() const
{
    refreshManagers();
    return managers_;
}

void CommonGlobalEventManager::refreshManagers() const
{
    const quint64 treeRevision = project() ? project()->getNamedObjectIndex().revision() : 0;
    if (managersTreeRevision_ == treeRevision && managersRevision_ == registryRevision_)
        return;
    managers_.clear();
    byEntity_.clear();
    QSet<const CommonEventManager*> listed;
    auto add = [this, &listed](CommonEventManager* m) {
        if (unregistered_.contains(m) || listed.contains(m))
            return;
        listed.insert(m);
        managers_.append(m);
        if (!byEntity_.contains(m->getEntity())) // the first manager of an entity answers for it
            byEntity_.insert(m->getEntity(), m);
    };
    if (project())
        for (CommonSatellite* satellite : project()->getSatelliteList())
            if (CommonEventManager* m = satellite->getEventManager())
                add(m);
    for (CommonEventManager* m : extraManagers_)
        add(m);
    managersTreeRevision_ = treeRevision;
    managersRevision_ = registryRevision_;
}

void CommonGlobalEventManager::registerEventManager(CommonEventManager* manager)
{
    if (!manager)
        return;
    unregistered_.remove(manager);
    if (!extraManagers_.contains(manager))
        extraManagers_.append(manager);
    ++registryRevision_;
}

void CommonGlobalEventManager::unregisterEventManager(CommonEventManager* manager)
{
    if (!manager)
        return;
    extraManagers_.removeOne(manager);
    unregistered_.insert(manager);
    ++registryRevision_;
}

CommonEventManager* CommonGlobalEventManager::getEventManager(const IconProvider* entity) const
{
    refreshManagers();
    return byEntity_.value(entity, nullptr);
}

QString CommonGlobalEventManager::absolutePath(const QString& eventFile) const
{
    const QFileInfo info(eventFile);
    return resolveInProject(project(), info).absoluteFilePath();
}

CommonFileCcsds* CommonGlobalEventManager::findLoadedFile(const QString& eventFile) const
{
    const QString path = absolutePath(eventFile);
    for (CommonFileCcsds* file : childrenOfType<CommonFileCcsds>())
        if (file->getResolvedFileInfo().absoluteFilePath() == path)
            return file;
    return nullptr;
}

CommonFileCcsds* CommonGlobalEventManager::loadFile(const QString& eventFile, const QString& satFullName)
{
    CommonFactory* factory = project() ? project()->getFactory() : nullptr;
    CommonFileCcsds* file = factory ? factory->newFileCcsds(project()) : new CommonFileCcsds(project());
    file->setFileInfo(QFileInfo(absolutePath(eventFile)));
    try {
        file->loadData(CommonFileCcsds::READ_MODE, false);
        file->requireKind(CommonFileCcsds::EVENT);
    } catch (const MyException& e) {
        delete file;
        processMessage(e.getText());
        return nullptr;
    }
    // A file loaded again replaces the old one.
    if (CommonFileCcsds* old = findLoadedFile(eventFile))
        unload(old);
    file->setParentPart(this);

    const QString satelliteName =
        satFullName.isEmpty() ? file->getMetadataKeyValue(QStringLiteral("OBJECT_NAME")) : satFullName;
    fileSatellites_.insert(file, satFullName);
    // The last satellite of that name in the project's list.
    CommonSatellite* satellite = nullptr;
    int place = -1;
    if (project())
        for (CommonNamedObject* named : project()->getNamedObjectIndex().all(satelliteName)) {
            const int index = project()->getSatelliteIndex(named);
            if (index > place) {
                place = index;
                satellite = static_cast<CommonSatellite*>(named);
            }
        }
    CommonEventManager* manager = satellite ? getEventManager(satellite) : nullptr;
    CommonEventTypeManager* types = project() ? project()->getEventTypeManager() : nullptr;
    if (!manager || !types) {
        processMessage(QCoreApplication::translate("CommonGlobalEventManager",
                                                   "No event manager for \"%1\": the events of %2 are not shown")
                           .arg(satelliteName, file->getResolvedFileInfo().filePath()));
        return file;
    }
    CommonDataCcsds line;
    for (unsigned i = 0; i < file->getNbLines(); ++i) {
        const MyTime date = line.readData(file, i);
        CommonEventType* type = types->findOrCreateType(line.toString(0));
        CommonEvent* event = factory ? factory->newEvent(date, line.toString(1), type, file, satellite)
                                     : new CommonEvent(date, line.toString(1), type, file, satellite);
        event->setDesc(line.toString(2));
        manager->addEvent(event);
    }
    if (file->getNbLines() > 0)
        fileManagers_.insert(file, manager);
    file->unloadData(); // the events hold what they need; the file stays as their handle
    return file;
}

CommonFileCcsds* CommonGlobalEventManager::reloadFile(const QString& eventFile)
{
    CommonFileCcsds* old = findLoadedFile(eventFile);
    const QString satellite = old ? fileSatellites_.value(old) : QString();
    if (old)
        unload(old);
    return loadFile(eventFile, satellite);
}

bool CommonGlobalEventManager::unloadFile(const QString& eventFile)
{
    CommonFileCcsds* file = findLoadedFile(eventFile);
    if (!file)
        return false;
    unload(file);
    return true;
}

void CommonGlobalEventManager::unload(CommonFileCcsds* file)
{
    for (CommonEventManager* m : fileManagers_.values(file))
        m->removeEventsOfFile(file);
    fileManagers_.remove(file);
    fileSatellites_.remove(file);
    delete file;
}

void CommonGlobalEventManager::addProjectEventFile(const QString& eventFile, const QString& satFullName)
{
    projectFiles_.append(qMakePair(eventFile, satFullName));
}

void CommonGlobalEventManager::loadEvents()
{
    for (const auto& f : projectFiles_)
        loadFile(f.first, f.second);
}
