#pragma once

#include <MyDuration.h>
#include <MyTime.h>

#include <QColor>
#include <QFont>
#include <QMutex>
#include <QQuaternion>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <optional>

namespace Orbiscan {
namespace App {

class BrokerCommandTable;
class BrokerProtocol;

//! Clock passes per second; the parser sets it from "CMD PROP TargetFramerate". Process-wide.
extern std::atomic<double> targetFrameRate;

/*!
 * \brief The broker link: TCP client of the broker, parser of its lines, and the simulated clock.
 *
 * Life of a time loop: the controller constructs it, sets the client identifier, the port, the
 * start time and the whitelist, then calls connectToBroker(), which opens the connection and
 * starts the clock thread. Until the socket reports the connection the clock advances but
 * emits no tick; once connected ("INIT" sent) it ticks by the rules of clockPass(), for good:
 * the link is never re-opened, and after the broker goes away the clock keeps ticking at the
 * last ratio (unless setCloseOnDisconnected ends the program). Destroying the time loop stops
 * the clock thread at once, even in the middle of its sleep, and closes the socket without a
 * goodbye.
 *
 * Threads: everything but run() belongs to the GUI thread, where the object lives. The time
 * state (simulated time, wall time of the last pass, ratio, paused, just paused, regulated,
 * connected) is shared with the clock thread and only touched under timeMutex_, which is never
 * held while a signal is emitted, while the clock sleeps or while the socket is used.
 */
class TimeLoop : public QThread
{
    Q_OBJECT

public:
    //! The wall clock the time loop reads; replaceable so that the clock can be driven by hand.
    using WallClock = std::function<MyTime()>;

    TimeLoop();
    ~TimeLoop() override;

    void setApplicationId(int applicationId);
    int getApplicationId() const;
    //! The broker's TCP port on the loopback host, used as a 16-bit port.
    void setServerPort(int serverPort);
    int getServerPort() const;
    void setCloseOnDisconnected(bool closeOnDisconnected);
    //! The whitelist the parser asks; not owned.
    void setBrokerProtocol(BrokerProtocol* brokerProtocol);
    //! Sets the simulated time without any signal (the project's start time, before connecting).
    void setSimulationTime(const MyTime& time);
    MyTime getSimulationTime() const;
    /*!
     * Whether a tick at \a tickTime still carries the clock's time. A paused clock's time only
     * moves with a broker time, so a paused tick that differs from it was emitted by the clock
     * thread before that time came and delivered after it: drawing it would put the map back to
     * a time the broker has already replaced. A running clock's ticks are always current.
     */
    bool isCurrentTick(const MyTime& tickTime) const;
    //! Replaces the wall clock (MyTime::now by default). Call before connectToBroker.
    void setWallClock(WallClock wallClock);

    /*!
     * Applies a broker time: \a date in Julian days from 1950 and the new time \a ratio
     * (simulated seconds per wall-clock second). Emits sigReverseTime when the direction of
     * time changes or a paused clock jumps, and sigTick at once while paused.
     */
    void setTime(double date, double ratio);

    //! Opens the connection to the broker and starts the clock thread; does nothing the second time.
    void connectToBroker();
    /*!
     * Sends \a message and a line feed, Latin-1 encoded. Returns false for an empty text, for
     * a text that holds a carriage return or a line feed (it would smuggle in further broker
     * lines), and when the socket does not take all bytes. While a place is kept for a line
     * (reserveLine), the message waits behind it and true is returned.
     */
    bool sendMessage(const QString& message);
    /*!
     * Keeps the next place in the outgoing order for a line that is not ready yet (the answer to
     * a synchronisation that waits for screenshots): lines sent meanwhile wait behind it, and go
     * out in order once sendReservedLine has filled it.
     */
    void reserveLine();
    /*!
     * Sends \a message in the oldest place that reserveLine kept, then the lines that waited
     * behind it, up to the next place still kept. Does nothing when no place is kept.
     */
    void sendReservedLine(const QString& message);
    //! Hands what the socket still holds to the system at once: at the end, no event loop does.
    void flushLines();
    //! Ends the clock thread, interrupting its sleep, and waits until it has ended.
    void stop();

    //! The longest line the parser reads, line feed excluded; longer lines are dropped.
    static constexpr int maximumLineLength = 1024 * 1024;

Q_SIGNALS:
    // The clock and the connection.
    void sigStatusBar(QString message, int timeout);
    void sigTick(MyTime time);
    void sigReverseTime(bool forward);

    // Time and data messages.
    void sigSimulationTimeModeChanged(bool isSimulationRealTime);
    void sigNewData(MyTime currentTime, MyTime dataTime, QString dataId, QString dataString);

    // Display commands ("CMD STRUCT").
    void sigHierarchyVisibility(QString objectName, bool enabled);
    void sigEnableVisibilityCircle(QString objectName, bool enabled);
    void sigEnableEclipseCircle(QString objectName, bool enabled);
    void sigEnableSubEntityPoint(QString objectName, bool enabled);
    void sigEnableTrack(QString objectName, bool enabled);
    void sigSetTrackWindow(QString objectName, MyDuration beginDuration, MyDuration endDuration);
    void sigEnableStationLinksForSatellite(QString objectName, bool enabled);
    void sigEnablePlanetographicGrid(QString objectName, bool enabled);
    void sigEnableStation(QString objectName, bool enabled);
    void sigEnableStationText(QString objectName, bool enabled);
    void sigEnableAimContour(QString objectName, bool enabled);
    void sigEnableSensorTrace(QString objectName, bool enabled);
    void sigEnableSatelliteFrameAxes(QString objectName, bool enabled);
    void sigEnableInertialFrameAxes(QString objectName, bool enabled);
    void sigEnableQSWFrameAxes(QString objectName, bool enabled);
    void sigEnableAllStation(QString bodyName, bool enabled);
    void sigEnableAllStationText(QString bodyName, bool enabled);
    void sigEnableAllSensorStationContour(QString bodyName, bool enabled);
    void sigEnableAllSensorStationSurface(QString bodyName, bool enabled);
    void sigEnableAllStationSatelliteLinks(QString bodyName, bool enabled);
    void sigEnableAllStationSatelliteLinksTexts(QString bodyName, bool enabled);
    void sigEnableAllMask(QString sensorName, bool enabled);
    void sigEnableAllMaskText(QString sensorName, bool enabled);
    void sigEnableAllPOI(QString bodyName, bool enabled);
    void sigEnableAllPOIText(QString bodyName, bool enabled);
    void sigEnableAllROI(QString bodyName, bool enabled);
    void sigEnableAllROIText(QString bodyName, bool enabled);
    void sigEnableAllROIContour(QString bodyName, bool enabled);
    void sigEnableAllROIFill(QString bodyName, bool enabled);
    void sigEnablePOI(QString objectName, bool enabled);
    void sigEnablePOIText(QString objectName, bool enabled);
    void sigChangePOIIconColor(QString objectName, QColor color);
    void sigEnableROI(QString objectName, bool enabled);
    void sigEnableROIText(QString objectName, bool enabled);
    void sigEnableROIContour(QString objectName, bool enabled);
    void sigEnableROIFill(QString objectName, bool enabled);
    void sigChangeROIFillOpacity(QString objectName, int opacity);
    void sigChangeROIContourColor(QString objectName, QColor color);
    void sigChangeROIContourWidth(QString objectName, float width);
    void sigEnableMaskPoint(QString name, bool enabled);
    void sigEnableMaskPointText(QString name, bool enabled);
    void sigEnableMaskLine(QString name, bool enabled);
    void sigEnableMaskLineText(QString name, bool enabled);
    void sigEnableMaskSurface(QString name, bool enabled);
    void sigEnableMaskSurfaceText(QString name, bool enabled);
    void sigEnableMaskSurfaceOutline(QString name, bool enabled);
    void sigEnableMaskSurfaceFill(QString name, bool enabled);
    void sigSetEventsVisible(QString objectName, QStringList eventList);
    void sigChangeLayerVisibility(QString layerName, bool visible);
    void sigChangeLayerOpacity(QString layerName, double opacity);
    void sigChangeClusterSymbol(QString name, QString filename);
    void sigChangeClusterVisibility(QString name, QString visibilityRule);
    void sigChangeVisualizerVisibility(QString name, bool enabled);

    // Property commands ("CMD PROP").
    void sigSetWindowGeometry(QRect rect);
    void sigSetAlwaysOnTop(bool alwaysOnTop);
    void sigSetFrameless(bool frameless);
    void sigSetViewInfos(double scaleX, double scaleY, double scrollX, double scrollY);
    void sigSetSelectedObject(QString selectedEntityName);
    void sigEnableAllEventText(bool enabled);
    void sigNewProjectionCenter(QQuaternion newcenter);
    void sigSensorGeometrySectionCountChanged(uint sectionCount);
    void sigSensorCoverageSignificantThresholdChanged(double significantThreshold);
    void sigSensorCoverageMergingThresholdChanged(double mergingThreshold);
    void sigSensorCoverageNadirOptimizationChanged(bool enabled);
    void sigTrackSamplingResolutionChanged(int trackSamplingResolution);
    void sigStationSatelliteLinksTextFontChanged(QFont font);
    void sigStationSatelliteLinksTextFormatChanged(QString format);
    void sigSetStarTrackList(QStringList starList);
    void sigWindowMenusVisibilityChanged(bool visible);
    void sigViewGridVisibilityChanged(bool visible);
    void sigViewGridColorChanged(QColor color);

    // Event and service commands ("CMD EVENT", "CMD SERVICE").
    void sigEventLoadFile(QString eventFile, QString satFullName);
    void sigEventReloadFile(QString eventFile);
    void sigEventUnloadFile(QString eventFile);
    void sigFlashText(QString message);
    void sigSendSaveStateCommandsRequired();
    void sigSendSaveWindowRequired();
    void sigSynchroRequested();
    void sigTakeScreenshot(QString screenshotPath);
    void sigActivateWindow();
    void sigCreateROI(QString name, QString bodyName, QStringList coordinates);

protected Q_SLOTS:
    void slotConnected();
    void slotError(QAbstractSocket::SocketError error);
    void slotReadyRead();

protected:
    //! The clock thread: passes at the target frame rate until a stop is requested.
    void run() override;

    //! Starts the wall-clock measure: the first pass counts the time from here.
    void anchorWallClock();
    /*!
     * One pass of the clock: advances the simulated time by the wall time elapsed since the
     * previous pass times the ratio (unless paused) and, once connected, emits sigTick while
     * paused, or when the time has not moved against the ratio's direction (never at ratio 0).
     * \return the sleep before the next pass, in whole milliseconds, at least 1
     */
    qint64 clockPass();
    //! Handles one received line (bytes without framing limits; decoded, trimmed, dispatched).
    void handleLine(const QByteArray& line);

private:
    bool takeLine(QByteArray& line);
    bool passesChecks(const QString& key, const QStringList& tokens, int minimum) const;
    void handleTime(const QStringList& tokens);
    void handleCommand(const QStringList& tokens);
    void handleTimeCommand(const QStringList& tokens);
    //! Runs the command of token 2 from \a table once its group passed its checks.
    void runCommand(const BrokerCommandTable& table, const QStringList& tokens);
    void handleData(const QStringList& tokens);
    void sleepUnlessStopped(qint64 milliseconds);
    //! Whether \a message may go out as one line; warns of a line break.
    bool isSendable(const QString& message) const;
    bool writeLine(const QString& message);

    int applicationId_ = 0;
    QTcpSocket socket_;
    int serverPort_;
    bool connected_ = false;
    bool paused_ = false;
    bool justPaused_ = false;
    bool closeOnDisconnected_ = false;
    MyTime simulationTime_;
    MyTime lastWallTime_;
    double timeRatio_ = 0.0;
    // Standalone rules until the broker names its time mode: a zero ratio pauses the clock.
    bool regulated_ = false;
    BrokerProtocol* brokerProtocol_ = nullptr;
    mutable QMutex timeMutex_;

    WallClock wallClock_;
    // The simulated time at the end of the previous connected pass; clock thread only.
    MyTime lastTickTime_;
    // Set while the rest of an over-long line is being skipped.
    bool skippingLine_ = false;
    // Lines waiting behind a kept place (an empty optional) for it to be filled, in order.
    std::deque<std::optional<QString>> waitingLines_;

    QMutex stopMutex_;
    QWaitCondition stopCondition_;
    bool stopRequested_ = false;
};

} // namespace App
} // namespace Orbiscan
