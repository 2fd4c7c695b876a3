#include "Carto/Updater.h"

#include "Carto/Entities/Component.h"
#include "Carto/Entities/Track.h"
#include "Carto/TimeProvider.h"
#include "Carto/Updatable.h"
#include "Carto/UpdateFlags.h"
#include "Carto/UpdateTrigger.h"
#include <CommonGeometry.h>
#include <CommonOrientation.h>
#include <CommonPosition.h>
#include <CommonValue.h>

#include <MyException.h>

#include <QDebug>

namespace Orbiscan {
namespace Carto {

Updater::Updater(UpdatableMode mode)
{
    setMode(mode);
}

Updater::~Updater() = default;

void Updater::setMode(UpdatableMode mode)
{
    if (mode < SurfaceMode || mode > ZenithMode) {
        throw MyException(QStringLiteral("Updater: Invalid OrbiscanMode"));
    }
    mode_ = mode;
}

void Updater::registerUpdatable(Updatable* updatable)
{
    if (!updatable) {
        return;
    }
    // Both answers first: either may throw, and then nothing is registered.
    const UpdateTrigger trigger = updatable->getUpdateTrigger(mode_);
    const int flags = updatable->getUpdateFlags(mode_);
    switch (trigger) {
    case ProjectionChangeTrigger:
        projectionChangeList_.append(updatable);
        break;
    case TimeTrigger:
        if (flags & GeometryPass) {
            geometryPassList_.append(updatable);
            if (auto* component = dynamic_cast<Component*>(updatable)) {
                prefetch_.add(component);
            }
        }
        if (flags & GraphicsPass) {
            graphicsPassList_.append(updatable);
            if (auto* track = dynamic_cast<Track*>(updatable)) {
                prefetch_.add(track);
                endsAhead_.add(track);
            }
        }
        break;
    default:
        throw MyException(QStringLiteral("Invalid UpdateTrigger value."));
    }
}

void Updater::unregisterUpdatable(Updatable* updatable)
{
    projectionChangeList_.removeAll(updatable);
    geometryPassList_.removeAll(updatable);
    graphicsPassList_.removeAll(updatable);
    prefetch_.remove(updatable);
    endsAhead_.remove(updatable);
    passWarnings_.forget(updatable);
    // An updatable that unregisters during a pass (a track that stops, a line deleted by
    // another's pass) may be gone before the pass reaches it in its copy of the list.
    for (QSet<Updatable*>* retired : qAsConst(retiredInPass_)) {
        retired->insert(updatable);
    }
}

template <typename Call>
void Updater::runPass(const QList<Updatable*>& list, Call call)
{
    // The copy lets updatables (un)register during the pass; new ones join from the next pass.
    const QList<Updatable*> snapshot = list;
    QSet<Updatable*> retired;
    retiredInPass_.append(&retired);
    try {
        const int n = snapshot.size();
        for (int i = 0; i < n; ++i) {
            // Each updatable lies elsewhere in memory and its call starts by reading it: the one
            // a few ahead is asked for meanwhile (thousands of tracks at a tick).
            if (i + 4 < n)
                __builtin_prefetch(snapshot.at(i + 4));
            Updatable* updatable = snapshot.at(i);
            if (retired.isEmpty() || !retired.contains(updatable)) {
                call(updatable);
            }
        }
    } catch (...) {
        retiredInPass_.removeOne(&retired);
        throw;
    }
    retiredInPass_.removeOne(&retired);
}

bool Updater::isRegistered(const Updatable* updatable) const
{
    auto* key = const_cast<Updatable*>(updatable);
    return projectionChangeList_.contains(key) || geometryPassList_.contains(key) || graphicsPassList_.contains(key);
}

namespace {

quint64 lastPassNumber = 0;
int passDepth = 0;

// Numbers the outermost update or refresh under way (GUI thread only).
struct PassScope
{
    PassScope()
    {
        if (passDepth++ == 0) {
            ++lastPassNumber;
        }
    }
    ~PassScope() { --passDepth; }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;
};

} // namespace

quint64 Updater::passNumber()
{
    return passDepth > 0 ? lastPassNumber : 0;
}

void Updater::update(const MyTime& time)
{
    const PassScope scope;
    // What the passes gathered is said once they are over.
    const PassWarnings::Pass warnings(passWarnings_);
    prefetch_.run(time);
    runPass(geometryPassList_, [&time](Updatable* u) { u->updateGeometry(time); });
    endsAhead_.run(time);
    runPass(graphicsPassList_, [&time](Updatable* u) { u->updateGraphics(time); });
}

void Updater::updateOnProjectionChanged(const MyTime& time)
{
    const PassScope scope;
    const PassWarnings::Pass warnings(passWarnings_);
    runPass(projectionChangeList_, [this, &time](Updatable* u) {
        const int flags = u->getUpdateFlags(mode_);
        if (flags & GeometryPass) {
            u->updateGeometry(time);
        }
        if (flags & GraphicsPass) {
            u->updateGraphics(time);
        }
    });
}

void Updater::registerStreamGeometry(CommonGeometry* geometry)
{
    if (!geometry) {
        return;
    }
    auto enterIfStreamed = [this](CommonValue* value) {
        if (value && value->getDataKind() == CommonValue::STREAM) {
            streamValues_.insert(value->getStreamId(), value);
        }
    };
    enterIfStreamed(geometry->getPosition());
    CommonOrientation* orientation = geometry->getOrientation();
    if (!orientation) {
        return;
    }
    switch (orientation->getKind()) {
    case CommonOrientation::QUATERNION:
    case CommonOrientation::EULER_ANGLE:
    case CommonOrientation::DIRECTION:
    case CommonOrientation::ALT_AZ:
        enterIfStreamed(orientation->getFirst());
        break;
    case CommonOrientation::AXIS_ANGLE:
        enterIfStreamed(orientation->getFirst());
        enterIfStreamed(orientation->getSecond());
        break;
    default:
        throw MyException(QStringLiteral("Orientation type not implemented"));
    }
}

void Updater::registerStreamUpdatable(const QString& streamId, Updatable* updatable)
{
    if (updatable) {
        streamUpdatables_.insert(streamId, updatable);
    }
}

void Updater::connectTimeProvider(TimeProvider* provider)
{
    connect(provider, SIGNAL(sigSetVisualizationTime(MyTime)), this, SIGNAL(sigSetVisualizationTime(MyTime)));
}

void Updater::disconnectTimeProvider(TimeProvider* provider)
{
    disconnect(provider, SIGNAL(sigSetVisualizationTime(MyTime)), this, SIGNAL(sigSetVisualizationTime(MyTime)));
}

void Updater::slotNewStreamData(MyTime currentTime, MyTime dataTime, QString dataId, QString dataString)
{
    // Newest registration first; every value holds the datum before anyone is notified.
    const QList<CommonValue*> values = streamValues_.values(dataId);
    const QList<Updatable*> updatables = streamUpdatables_.values(dataId);
    try {
        for (CommonValue* value : values) {
            value->addStreamData(currentTime, dataTime, dataString);
        }
        for (Updatable* updatable : updatables) {
            updatable->updateStreamData();
        }
    } catch (const MyException& e) {
        // A malformed datum must not stop the stream: drop the rest of it, serve the next.
        qWarning().noquote() << e.getText();
    }
}

} // namespace Carto
} // namespace Orbiscan
