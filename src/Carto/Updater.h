#pragma once

#include "Carto/FramePrefetch.h"
#include "Carto/PassWarnings.h"
#include "Carto/TrackEndsAhead.h"

#include "Carto/UpdatableMode.h"

#include <MyTime.h>

#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QSet>
#include <QString>

class CommonGeometry;
class CommonValue;

namespace Orbiscan {
namespace Carto {

class TimeProvider;
class Updatable;

/*!
 * Runs the registered updatables: the time update at every painted tick (every geometry pass,
 * then every graphics pass), the projection-change refresh, and the stream-data pass for each
 * "DATA" line. It also relays the time requests of tracks.
 *
 * Life: the controller creates it for the start mode before the project is loaded; entities
 * register from their init; the controller deletes it after the project. The mode never
 * changes. It owns none of the pointers it holds.
 */
class Updater : public QObject
{
    Q_OBJECT

public:
    //! \throws MyException "Updater: Invalid OrbiscanMode" for a mode outside 0 to 4
    explicit Updater(UpdatableMode mode);
    ~Updater() override;

    UpdatableMode getMode() const { return mode_; }

    /*!
     * Files the updatable by its trigger and flags for the mode, asked once, trigger first:
     * trigger 0 in the projection-change list; trigger 1 in the geometry-pass list (flag 1)
     * and the graphics-pass list (flag 2). No duplicate check. A null updatable is ignored.
     * \throws MyException "Invalid UpdateTrigger value." for any other trigger; what the
     * updatable's answers throw passes through. Nothing is registered then.
     */
    void registerUpdatable(Updatable* updatable);
    //! Removes every occurrence from the three lists; a pass under way no longer calls it.
    void unregisterUpdatable(Updatable* updatable);
    //! Whether the updatable is in one of the three lists.
    bool isRegistered(const Updatable* updatable) const;

    /*!
     * Geometry pass of every time-driven updatable, then their graphics pass. Before the
     * geometry pass, what many components read from their data is read ahead on the worker
     * pool (FramePrefetch); their passes find it.
     */
    void update(const MyTime& time);
    //! Whether the components' data are read ahead (on by default; off only for comparisons).
    void setReadAhead(bool enabled) { prefetch_.setEnabled(enabled); }
    //! How many components the last update read ahead.
    int readAheadCount() const { return prefetch_.lastCount(); }
    //! How many scene positions (components', tracks' window ends) the last update placed ahead.
    int readAheadPlaceCount() const { return prefetch_.lastPlaceCount(); }
    /*!
     * Whether the window's ends of many shown tracks are moved on the worker pool before the
     * graphics pass, where nothing else changes for them (TrackEndsAhead); on by default.
     */
    void setEndsAhead(bool enabled) { endsAhead_.setEnabled(enabled); }
    //! How many tracks had their ends moved so at the last update.
    int endsAheadCount() const { return endsAhead_.lastCount(); }
    //! For each updatable of the projection-change list: its flags asked anew, then geometry and graphics.
    void updateOnProjectionChanged(const MyTime& time);
    /*!
     * The number of the update or projection-change refresh under way (one nested in another
     * counts as the outer one), 0 between them. Within one the entities' data do not change
     * (streamed data arrive between them), so what an entity computed for an instant holds
     * until it ends.
     */
    static quint64 passNumber();
    //! Where the entities give the warnings that many of them may give in one pass.
    PassWarnings& getPassWarnings() { return passWarnings_; }

    /*!
     * Enters the geometry's streamed values (its position, then the values of its orientation's
     * kind) under their own stream identifiers; no duplicate check.
     * \throws MyException "Orientation type not implemented" for an orientation kind outside
     * 1, 2, 4, 8 and 16, after a streamed position has been entered
     */
    void registerStreamGeometry(CommonGeometry* geometry);
    //! Notifies the updatable after every datum of the stream; no duplicate check.
    void registerStreamUpdatable(const QString& streamId, Updatable* updatable);

    //! Relays the provider's time requests as this updater's sigSetVisualizationTime.
    void connectTimeProvider(TimeProvider* provider);
    //! Stops that relay.
    void disconnectTimeProvider(TimeProvider* provider);

signals:
    void sigSetVisualizationTime(MyTime newTime);

public slots:
    /*!
     * Gives the datum to the stream's values, then notifies the stream's updatables. A
     * MyException drops the rest of this datum and is logged as a warning.
     */
    void slotNewStreamData(MyTime currentTime, MyTime dataTime, QString dataId, QString dataString);

private:
    void setMode(UpdatableMode mode);
    // Calls call(u) for each u of a copy of list, skipping those unregistered meanwhile.
    template <typename Call>
    void runPass(const QList<Updatable*>& list, Call call);

    UpdatableMode mode_ = SurfaceMode;
    QList<Updatable*> projectionChangeList_;
    QList<Updatable*> geometryPassList_;
    QList<Updatable*> graphicsPassList_;
    FramePrefetch prefetch_;
    TrackEndsAhead endsAhead_;
    PassWarnings passWarnings_;
    QMultiMap<QString, CommonValue*> streamValues_;
    QMultiMap<QString, Updatable*> streamUpdatables_;

    // Updatables unregistered while a pass runs, one set per pass under way (passes may nest
    // when an updatable triggers an update). A pass skips what its set holds.
    QList<QSet<Updatable*>*> retiredInPass_;
};

} // namespace Carto
} // namespace Orbiscan
