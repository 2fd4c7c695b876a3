/*
 * Forms the top of the part tree and answers questions about time, sky, bodies, satellites, frames
 * and applications by searching its children by type, so the tree remains the one record of what
 * the project holds. Parts kept one of a kind are replaced by deleting the old one before
 * attaching the new. The satellite list is the exception to searching afresh: it is cached with a
 * position table and rebuilt when the revision of the named object index has moved on.
 */
#include "CommonProject.h"

#include "ProjectPaths.h"

#include "CommonApplication.h"
#include "CommonBody.h"
#include "CommonEventTypeManager.h"
#include "CommonFactory.h"
#include "CommonFrame.h"
#include "CommonGlobalEventManager.h"
#include "CommonProjectTime.h"
#include "CommonSatellite.h"
#include "CommonSky.h"
#include "State.h"
#include "StateInstant.h"

CommonProject::CommonProject(CommonFactory* factory)
    : CommonProjectPart(nullptr)
    , factory_(factory)
{
    // The base was built with a null project, so it is pointed at this object here. The index must
    // be set before the first child is attached, because a child takes its index from its parent.
    setProject(this);
    setTreeIndex(&namedObjects_);
    (new StateInstant(this))->setParentPart(this);
}

// The base destructor would also delete the children, but only after the index member is gone,
// while the parts still point to it.
CommonProject::~CommonProject()
{
    // The parts go while the project is still whole: their destructors may still ask it
    // (its factory, its file). The newest go first, so links go before the entities they join.
    deleteChildParts();
}

void CommonProject::setProjectFileInfo(const QFileInfo& file)
{
    projectFile_ = QFileInfo(file.absoluteFilePath());
}

QFileInfo CommonProject::resolve(const QFileInfo& file) const
{
    // An empty path stays empty; joined to the base directory it would come out as that directory.
    if (file.filePath().isEmpty())
        return QFileInfo();
    if (file.isAbsolute())
        return QFileInfo(QDir::cleanPath(file.filePath()));
    // With the project file /data/p/a.xml, the path ../m/b.txt becomes /data/m/b.txt.
    const QDir base = projectFile_.filePath().isEmpty() ? QDir::current() : projectFile_.absoluteDir();
    return QFileInfo(QDir::cleanPath(base.absoluteFilePath(file.filePath())));
}

QFileInfo resolveInProject(const CommonProject* project, const QFileInfo& file)
{
    return project ? project->resolve(file) : QFileInfo(file.absoluteFilePath());
}

CommonProjectTime* CommonProject::getProjectTime() const
{
    return firstChildOfType<CommonProjectTime>();
}

void CommonProject::setProjectTime(CommonProjectTime* time)
{
    // The current part must be caught here, since the next step would delete it and then attach a
    // dangling pointer. Null is ignored, so this setter cannot remove the settings. The other
    // setters for parts kept one of a kind follow the same pattern.
    if (!time || time == getProjectTime())
        return;
    deleteChildrenOfType<CommonProjectTime>();
    time->setParentPart(this);
}

MyTime CommonProject::getStartTime() const
{
    const CommonProjectTime* time = getProjectTime();
    return time ? time->getStartTime() : MyTime();
}

MyTime CommonProject::getEndTime() const
{
    const CommonProjectTime* time = getProjectTime();
    return time ? time->getEndTime() : MyTime();
}

bool CommonProject::isRealTime() const
{
    const CommonProjectTime* time = getProjectTime();
    return time && time->isRealTime();
}

bool CommonProject::isTimeUnbounded() const
{
    const CommonProjectTime* time = getProjectTime();
    return time && time->isUnbounded();
}

CommonSky* CommonProject::getSky() const
{
    return firstChildOfType<CommonSky>();
}

void CommonProject::setSky(CommonSky* sky)
{
    if (!sky || sky == getSky())
        return;
    deleteChildrenOfType<CommonSky>();
    sky->setParentPart(this);
}

void CommonProject::addBody(CommonBody* body)
{
    if (body)
        body->setParentPart(this);
}

QList<CommonBody*> CommonProject::getBodyList() const
{
    // The project's bodies and the bodies under them, parents before their children.
    QList<CommonBody*> bodies;
    walkDescendants([&bodies](CommonProjectPart* part) {
        auto* body = dynamic_cast<CommonBody*>(part);
        if (body)
            bodies.append(body);
        // Only bodies are entered, so a body below another kind of part is not listed. This is
        // what keeps out the sun, which hangs under the sky.
        return body != nullptr;
    });
    return bodies;
}

QList<CommonBody*> CommonProject::getBodyListSunFirst() const
{
    QList<CommonBody*> bodies;
    if (const CommonSky* sky = getSky()) {
        if (CommonBody* sun = sky->getSun())
            bodies.append(sun);
    }
    // The sun is not repeated here, because the walk does not enter the sky.
    bodies.append(getBodyList());
    return bodies;
}

QList<CommonSatellite*> CommonProject::getSatelliteList() const
{
    refreshSatellites();
    return satellites_;
}

int CommonProject::getSatelliteIndex(const CommonNamedObject* satellite) const
{
    refreshSatellites();
    // The look-up goes by object address, so null or an object that is not a listed satellite
    // gives -1.
    return satelliteIndexes_.value(satellite, -1);
}

void CommonProject::refreshSatellites() const
{
    // Attaching, detaching or deleting a part touches the index through childrenChanged, which is
    // how a stale list is noticed.
    if (satellitesRevision_ == namedObjects_.revision())
        return;
    satellites_.clear();
    satelliteIndexes_.clear();
    // Takes only satellites directly under a body. If the first body holds A and B and the next
    // holds C, their positions are 0, 1 and 2.
    for (const CommonBody* body : getBodyListSunFirst())
        satellites_.append(body->childrenOfType<CommonSatellite>());
    for (int i = 0; i < satellites_.size(); ++i)
        satelliteIndexes_.insert(satellites_.at(i), i);
    satellitesRevision_ = namedObjects_.revision();
}

void CommonProject::addFrame(CommonFrame* frame)
{
    if (frame)
        frame->setParentPart(this);
}

QList<CommonFrame*> CommonProject::getFrameList() const
{
    return childrenOfType<CommonFrame>();
}

void CommonProject::addApplication(CommonApplication* application)
{
    if (application)
        application->setParentPart(this);
}

QList<CommonApplication*> CommonProject::getApplicationList() const
{
    return childrenOfType<CommonApplication>();
}

CommonApplication* CommonProject::findApplication(int id) const
{
    // If two applications share an identifier, the one attached first is returned.
    for (CommonApplication* application : getApplicationList()) {
        if (application->getId() == id)
            return application;
    }
    return nullptr;
}

CommonApplication* CommonProject::getSelfApplication()
{
    // The search uses the identifier held at this moment. An entry created before setApplicationId
    // carries -1 and is not found once the identifier changes.
    if (CommonApplication* self = findApplication(applicationId_))
        return self;
    CommonApplication* self = factory_ ? factory_->newApplication(this) : nullptr;
    if (!self) // never null, even with a factory that makes nothing
        self = new CommonApplication(this);
    // Overrides whatever identifier the factory gave, so that the next call finds this entry
    // instead of creating another.
    self->setId(applicationId_);
    addApplication(self);
    return self;
}

StateInstant* CommonProject::getInitStateInstant() const
{
    return firstChildOfType<StateInstant>();
}

void CommonProject::addAppToStates(CommonApplication* application, QUndoCommand*)
{
    if (!application)
        return;
    // Used without a null test because the constructor attached the instant; code that detaches or
    // deletes it would break this.
    StateInstant* instant = getInitStateInstant();
    // States are matched by identifier, not by object, so a second application with the same
    // identifier gets no state of its own.
    if (!instant->findState(application->getId()))
        instant->addState(new State(this, application->getId()));
}

CommonGlobalEventManager* CommonProject::getGlobalEventManager() const
{
    return firstChildOfType<CommonGlobalEventManager>();
}

void CommonProject::setGlobalEventManager(CommonGlobalEventManager* manager)
{
    if (!manager || manager == getGlobalEventManager())
        return;
    deleteChildrenOfType<CommonGlobalEventManager>();
    manager->setParentPart(this);
}

CommonEventTypeManager* CommonProject::getEventTypeManager() const
{
    return firstChildOfType<CommonEventTypeManager>();
}

void CommonProject::setEventTypeManager(CommonEventTypeManager* manager)
{
    if (!manager || manager == getEventTypeManager())
        return;
    // Deletion comes first so that firstChildOfType cannot go on finding the old manager ahead of
    // the new one.
    deleteChildrenOfType<CommonEventTypeManager>();
    manager->setParentPart(this);
}
