#pragma once

#include "CommonProjectPart.h"
#include "NamedObjectIndex.h"
#include "VisualizerNode.h"
#include <MyTime.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>

class CommonApplication;
class CommonBody;
class CommonFactory;
class CommonFrame;
class CommonGlobalEventManager;
class CommonEventTypeManager;
class CommonProjectTime;
class CommonSatellite;
class CommonSky;
class StateInstant;
class QUndoCommand;

/*!
 * \brief The loaded project: the top of the part tree.
 *
 * Life of a project: the factory creates it (newProject) with itself; the reader fills it and
 * hands it to the caller, who owns it. The program then sets the application identifier and the
 * data directory. Deleting the project deletes every part of the tree; the factory stays the
 * caller's.
 *
 * Bodies hang under the project (the sun under the sky); every other entity hangs under a body.
 * The project is the top of its tree and keeps the index of the tree's named objects.
 */
class CommonProject : public CommonProjectPart, public Structure::Visualizers::VisualizerNode
{
public:
    //! \param factory the factory the project was built with; kept, not owned
    explicit CommonProject(CommonFactory* factory);
    ~CommonProject() override;

    //! \brief The named objects of the project's tree by full name, kept true as the tree changes.
    const NamedObjectIndex& getNamedObjectIndex() const { return namedObjects_; }

    //! \brief The factory the project was built with, for parts created after loading.
    CommonFactory* getFactory() const { return factory_; }

    //! \brief The project file (absolute), or an empty info for a project built in memory.
    const QFileInfo& getProjectFileInfo() const { return projectFile_; }
    void setProjectFileInfo(const QFileInfo& file);
    /*!
     * \brief \a file made absolute: a relative path resolves against the project file's
     * directory (the working directory for a project without a file).
     */
    QFileInfo resolve(const QFileInfo& file) const;

    //! \brief The data directory given by the program (a QDir of the empty path by default).
    const QDir& getDataDir() const { return dataDir_; }
    void setDataDir(const QDir& dir) { dataDir_ = dir; }
    //! \brief This application's identifier, set by the program after loading (-1 before).
    int getApplicationId() const { return applicationId_; }
    void setApplicationId(int id) { applicationId_ = id; }

    //! \brief The time settings part, or null before one is set.
    CommonProjectTime* getProjectTime() const;
    //! \brief Replaces the time settings part (the old one is deleted).
    void setProjectTime(CommonProjectTime* time);
    //! \brief The span's start (invalid without time settings).
    MyTime getStartTime() const;
    //! \brief The span's end (invalid without time settings).
    MyTime getEndTime() const;
    bool isRealTime() const;
    //! \brief True when times are not held inside [start, end].
    bool isTimeUnbounded() const;

    //! \brief The sky, or null before one is set.
    CommonSky* getSky() const;
    //! \brief Replaces the sky (the old one is deleted).
    void setSky(CommonSky* sky);

    //! \brief Attaches a top-level body (its parent body is none).
    void addBody(CommonBody* body);
    //! \brief Every body of the tree but the sun, parents before their children.
    QList<CommonBody*> getBodyList() const;
    //! \brief The sky's sun (when there is one), then getBodyList().
    QList<CommonBody*> getBodyListSunFirst() const;
    //! \brief Every satellite of the tree, in the order of the bodies that hold them.
    QList<CommonSatellite*> getSatelliteList() const;
    //! \brief The position of \a satellite in getSatelliteList(), or -1.
    int getSatelliteIndex(const CommonNamedObject* satellite) const;

    //! \brief Attaches a reference frame of the project.
    void addFrame(CommonFrame* frame);
    QList<CommonFrame*> getFrameList() const;

    void addApplication(CommonApplication* application);
    QList<CommonApplication*> getApplicationList() const;
    //! \brief The application with identifier \a id, or null.
    CommonApplication* findApplication(int id) const;
    /*!
     * \brief This application's entry (identifier getApplicationId()); created, empty, when the
     * project holds none, so it is never null.
     */
    CommonApplication* getSelfApplication();

    //! \brief The initial instant: the applications' states at the start, never null.
    StateInstant* getInitStateInstant() const;
    /*!
     * \brief Creates an empty state for \a application in the initial instant, unless it has
     * one. \param undo not used: there is no undo history here
     */
    void addAppToStates(CommonApplication* application, QUndoCommand* undo = nullptr);

    CommonGlobalEventManager* getGlobalEventManager() const;
    //! \brief Replaces the global event manager (the old one is deleted); the project owns it.
    void setGlobalEventManager(CommonGlobalEventManager* manager);
    CommonEventTypeManager* getEventTypeManager() const;
    //! \brief Replaces the event type manager (the old one is deleted); the project owns it.
    void setEventTypeManager(CommonEventTypeManager* manager);

protected:
    NamedObjectIndex* indexAsTreeTop() override { return &namedObjects_; }
    CommonProjectPart* visualizerNodePart() override { return this; }
    const CommonProjectPart* visualizerNodePart() const override { return this; }

private:
    //! Brings the satellite list and its positions up to the tree's revision.
    void refreshSatellites() const;

    NamedObjectIndex namedObjects_;
    // The satellite list, kept until the tree changes: the event managers ask for a satellite's
    // place at the start, once per satellite.
    mutable QList<CommonSatellite*> satellites_;
    mutable QHash<const CommonNamedObject*, int> satelliteIndexes_;
    mutable quint64 satellitesRevision_ = 0;
    CommonFactory* factory_;
    QFileInfo projectFile_;
    QDir dataDir_{QString()};
    int applicationId_ = -1;
};
