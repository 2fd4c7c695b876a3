#pragma once

#include "CommonProjectPart.h"

#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QSet>
#include <QString>

class CommonEventManager;
class CommonFileCcsds;
class IconProvider;

/*!
 * \brief The project's registry of event managers and of loaded event files.
 *
 * Life of an event file: loadFile (or loadEvents, for the files the project names) reads it,
 * creates its events through the project's factory and gives them to the registered manager
 * of their satellite; the file stays loaded as the handle of its events. reloadFile unloads
 * it and loads it again from disk; unloadFile deletes its events and the file. A file that
 * cannot be read is reported through the message handler and loads nothing: no event of it is
 * kept. Events exist only for registered managers: every satellite's manager is registered
 * until unregisterEventManager takes it out.
 */
class CommonGlobalEventManager : public CommonProjectPart
{
public:
    explicit CommonGlobalEventManager(CommonProject* project);
    ~CommonGlobalEventManager() override;

    //! \brief The registered managers: the satellites' in the project's order, then others.
    QList<CommonEventManager*> getEventManagers() const;
    //! \brief Registers a manager that no satellite holds (or registers one again).
    void registerEventManager(CommonEventManager* manager);
    //! \brief Takes \a manager out of the registry: it gets no events any more.
    void unregisterEventManager(CommonEventManager* manager);
    //! \brief The registered manager of \a entity, or null.
    CommonEventManager* getEventManager(const IconProvider* entity) const;

    /*!
     * \brief Loads an event file for a satellite.
     * \param eventFile the path (relative paths resolve against the project file's directory)
     * \param satFullName the satellite's full name; empty: the file's OBJECT_NAME
     * \return the loaded file (the handle of its events), or null when it could not be read
     */
    CommonFileCcsds* loadFile(const QString& eventFile, const QString& satFullName);
    //! \brief Unloads \a eventFile (when loaded) and loads it again for the same satellite.
    CommonFileCcsds* reloadFile(const QString& eventFile);
    //! \brief Deletes the events of \a eventFile and the file; false when it was not loaded.
    bool unloadFile(const QString& eventFile);

    //! \brief Names an event file of the project, loaded by loadEvents.
    void addProjectEventFile(const QString& eventFile, const QString& satFullName);
    //! \brief Loads the project's event files, in the order they were named.
    void loadEvents();

    //! \brief The managers that hold events of each loaded file.
    const QMultiMap<CommonFileCcsds*, CommonEventManager*>& getFileManagers() const { return fileManagers_; }
    //! \brief The loaded file of \a eventFile, or null.
    CommonFileCcsds* findLoadedFile(const QString& eventFile) const;

private:
    QString absolutePath(const QString& eventFile) const;
    void unload(CommonFileCcsds* file);
    //! Lists the registered managers again when the project's tree or the registry changed.
    void refreshManagers() const;

    QList<CommonEventManager*> extraManagers_;
    QSet<const CommonEventManager*> unregistered_;
    quint64 registryRevision_ = 1;
    // The registered managers and the first of each entity, kept until the tree or the
    // registry changes: the start asks for every satellite's manager.
    mutable QList<CommonEventManager*> managers_;
    mutable QHash<const IconProvider*, CommonEventManager*> byEntity_;
    mutable quint64 managersTreeRevision_ = 0;
    mutable quint64 managersRevision_ = 0;
    QMultiMap<CommonFileCcsds*, CommonEventManager*> fileManagers_;
    QHash<CommonFileCcsds*, QString> fileSatellites_;
    QList<QPair<QString, QString>> projectFiles_;
};
