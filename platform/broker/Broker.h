#pragma once

#include "BrokerClock.h"
#include "BrokerScript.h"

#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QTextStream>
#include <QTimer>

class QTcpSocket;

/*!
 * \brief The stand-in broker: a loopback server for the suite's viewers.
 *
 * Life of a broker: listen() opens the port; every client that connects gets a number (1, 2,
 * ...) and a "TIME <JD1950> <ratio>" line at once. Each line a client sends is printed with
 * its number. The broker's clock is sent to every client when it changes and at the period.
 * A script, when given, is played entry by entry, from the start or once a number of clients
 * have connected; at its end, or on stop(), the broker closes
 * every connection once its pending lines are written, and emits sigFinished.
 *
 * Lines the broker sends (from the script, from standard input, or a client's time request)
 * move its own clock first: "TIME <date> [<ratio>]" sets it (and is sent as a TIME line),
 * "CMD TIME PAUSE" freezes it (its TIME lines then carry ratio 0), "CMD TIME PLAY" resumes it.
 */
class Broker : public QObject
{
    Q_OBJECT

public:
    /*!
     * \param clock the start time and ratio
     * \param periodMs period of the regular TIME lines; 0 sends them only on changes
     * \param out where received lines and events are printed
     */
    Broker(const BrokerClock& clock, int periodMs, QTextStream& out, QObject* parent = nullptr);
    ~Broker() override;

    //! \brief Opens the port on the loopback host; 0 picks a free port. False on failure.
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;

    /*!
     * \brief Plays \a script; the broker stops after its last entry unless \a keepServing.
     * \param clients the script starts once this many clients have connected (0: at once)
     */
    void play(const BrokerScript& script, int clients = 0, bool keepServing = false);
    /*!
     * \brief Applies \a line to the broker's clock and sends it to every client.
     * \param passOn whether a line that does not move the clock is sent at all
     */
    void send(const QString& line, bool passOn = true);
    //! \brief Closes every connection once written, then emits sigFinished.
    void stop();

Q_SIGNALS:
    void sigFinished();

private Q_SLOTS:
    void slotNewConnection();
    void slotPeriod();
    void slotNextEntry();

private:
    void broadcast(const QString& line);
    void broadcastTime();
    QString timeLine() const;
    enum class ClockChange { None, Time, PauseOrPlay };
    //! Applies a line to the broker's clock and says how it changed.
    ClockChange applyToClock(const QString& line);
    void finishWhenClosed();
    void startScript();

    BrokerClock clock_;
    QTextStream& out_;
    QTcpServer server_;
    QTimer periodTimer_;
    QTimer scriptTimer_;
    QMap<int, QTcpSocket*> clients_;
    int nextClient_ = 1;
    BrokerScript script_;
    int nextEntry_ = 0;
    bool keepServing_ = false;
    int clientsBeforeScript_ = 0;
    bool scriptWaiting_ = false;
    bool stopping_ = false;
    bool finished_ = false;
};
