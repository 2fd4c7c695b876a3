#pragma once

// The whole program under test, driven a step at a time: the stand-in broker passes on every line
// the test types, the built orbiscan (offscreen, closing when the broker goes) follows it, and the
// test goes on only once the program has shown that it got there.
//
// What the program shows, and so what a step may wait for:
// - its answer to "CMD SERVICE SynchroRequested": the program reads the broker's lines in order,
//   so once it has answered, it has acted on every line sent before (sync());
// - a screenshot, asked for and then synchronised, so that the file is whole (screenshot());
// - what a screenshot shows: a new time is drawn at the clock's next pass, imagery once its
//   decoding is done. A step that waits for such a thing takes screenshots until the picture
//   shows it (screenshotWhen()), with a deadline that is only a safety net.
// No step waits for a fixed time.

#include "BrokerProcess.h"
#include "ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class ProgramSession
{
public:
    // What to run; set before start().
    int clientId = 1;
    QString mode = QStringLiteral("surface");
    QString project = ProgramRun::missionPath();
    //! Further command-line arguments of the program.
    QStringList arguments;
    //! The program's environment (the system's, offscreen).
    QProcessEnvironment environment = offscreenEnvironment();

    ~ProgramSession()
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            BrokerProcess::waitForEnd(program_);
        }
    }

    /*!
     * Starts the broker, with its clock at the start of the mission day and stopped, then the
     * program, and waits until the program has introduced itself. False, with the reason, when
     * either fails.
     */
    bool start(QString* why)
    {
        if (!shots_.isValid() || !work_.isValid()) {
            *why = QStringLiteral("no temporary directory");
            return false;
        }
        if (!broker_.start({QStringLiteral("--keep"), QStringLiteral("--date"),
                            QString::number(ProgramRun::missionDate(0.0), 'f', 8), QStringLiteral("--ratio"),
                            QStringLiteral("0"), QStringLiteral("--period"), QStringLiteral("0")})) {
            *why = QStringLiteral("the broker did not start");
            return false;
        }
        program_.setProcessEnvironment(environment);
        program_.start(QStringLiteral(ORBISCAN_PATH),
                       QStringList{project, QString::number(clientId), QStringLiteral("--serverport"),
                                   QString::number(broker_.port()), QStringLiteral("--mode"), mode,
                                   QStringLiteral("--closeondisconnected"), QStringLiteral("--tempdir"), work_.path()}
                           << arguments);
        if (waitForClientLine(QStringLiteral("INIT "), 0).isEmpty()) {
            *why = QStringLiteral("the program did not greet the broker; its errors:\n") + errors();
            return false;
        }
        return true;
    }

    //! Sends \a line to the program through the broker.
    void send(const QString& line) { broker_.process().write(line.toLatin1() + '\n'); }
    //! Sets the broker's clock to \a hours into the mission day, stopped there.
    void setTime(double hours) { send(QStringLiteral("TIME %1 0").arg(ProgramRun::missionDate(hours), 0, 'f', 8)); }
    /*!
     * Shows what the broker shows of the mission at first: the imagery of each map, the
     * satellite's icon and the station's. Layers, satellites and stations start hidden; the sky
     * and zenith views have no layers to show (the program would refuse the lines).
     */
    void showMission()
    {
        if (mode != QLatin1String("sky") && mode != QLatin1String("zenith"))
            for (const char* layer : {"Natural Earth II", "Natural Earth II (Mercator)", "Natural Earth II (polar)"})
                send(QStringLiteral("CMD STRUCT LayerVisible \"Earth|%1\" true").arg(QLatin1String(layer)));
        send(QStringLiteral("CMD STRUCT SubEntityPointVisible \"Earth|Drifter\" true"));
        send(QStringLiteral("CMD STRUCT AllStationVisible \"Earth\" true"));
        send(QStringLiteral("CMD STRUCT StationVisible \"Earth|Station\" true"));
    }

    /*!
     * Waits until the program has acted on every line sent so far: it answers the broker's
     * synchronisation request only after them. False, with the reason, when no answer comes.
     */
    bool sync(QString* why)
    {
        const int from = broker_.lineCount();
        send(QStringLiteral("CMD SERVICE SynchroRequested"));
        if (!waitForClientLine(QStringLiteral("CMD SERVICE Synchronized"), from).isEmpty())
            return true;
        *why = QStringLiteral("the program did not answer the synchronisation request; its errors:\n") + errors();
        return false;
    }

    //! The path of the screenshot \a name in the session's temporary directory.
    QString shotPath(const QString& name) const { return QDir(shots_.path()).filePath(name + QStringLiteral(".png")); }

    /*!
     * Asks for the screenshot \a name and returns it once the program has written it: what the
     * view shows after every line sent before. A null image when it was not written.
     */
    QImage screenshot(const QString& name)
    {
        send(QStringLiteral("CMD SERVICE TakeScreenshot \"%1\"").arg(shotPath(name)));
        QString why;
        if (!sync(&why))
            return QImage();
        return QImage(shotPath(name));
    }

    /*!
     * Takes the screenshot \a name until \a ready says the picture shows what the step waits for
     * (a time drawn, imagery decoded), and returns the last one taken: the caller checks it.
     */
    QImage screenshotWhen(const QString& name, const std::function<bool(const QImage&)>& ready)
    {
        QElapsedTimer limit;
        limit.start();
        for (;;) {
            const QImage shot = screenshot(name);
            if ((!shot.isNull() && ready(shot)) || limit.elapsed() > BrokerProcess::generousMs ||
                program_.state() == QProcess::NotRunning)
                return shot;
            // Lets the clock's next pass or a decoding land between two pictures.
            QTest::qWait(20);
        }
    }

    /*!
     * Stops the broker and waits until the program has ended with it. False, with the reason,
     * when either does not end.
     */
    bool finish(QString* why)
    {
        send(QStringLiteral("quit"));
        QElapsedTimer limit;
        limit.start();
        while ((broker_.process().state() != QProcess::NotRunning || program_.state() != QProcess::NotRunning) &&
               limit.elapsed() < BrokerProcess::generousMs) {
            broker_.lineCount();
            errors();
            QTest::qWait(10);
        }
        brokerLines_ = broker_.lines();
        errors();
        if (program_.state() != QProcess::NotRunning) {
            *why = QStringLiteral("the program did not end with the broker; its errors:\n") + errors();
            return false;
        }
        exitCode_ = program_.exitCode();
        if (broker_.process().state() != QProcess::NotRunning) {
            *why = QStringLiteral("the broker did not end");
            return false;
        }
        return true;
    }

    //! The program's standard error so far.
    QString errors()
    {
        errors_ += QString::fromUtf8(program_.readAllStandardError());
        return errors_;
    }
    //! The program's exit code, once finish() has seen it end.
    int exitCode() const { return exitCode_; }
    //! The program's process id while it runs (0 before it starts or after it ends).
    qint64 processId() const { return program_.processId(); }

    //! The lines the program sent to the broker so far, in order.
    QStringList clientLines()
    {
        const QStringList lines = program_.state() == QProcess::NotRunning ? brokerLines_ : broker_.lines();
        QStringList result;
        const QString prefix = QStringLiteral("client 1: ");
        for (const QString& line : lines)
            if (line.startsWith(prefix))
                result << line.mid(prefix.size());
        return result;
    }

private:
    static QProcessEnvironment offscreenEnvironment()
    {
        QProcessEnvironment result = QProcessEnvironment::systemEnvironment();
        result.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return result;
    }

    // Waits for a line the program sent that starts with \a start, among the broker's lines from
    // number \a from on; the program's standard error is gathered meanwhile, so that it never
    // fills its pipe.
    QString waitForClientLine(const QString& start, int from)
    {
        const QString prefix = QStringLiteral("client 1: ") + start;
        QElapsedTimer limit;
        limit.start();
        for (;;) {
            const QStringList lines = broker_.lines();
            for (int i = from; i < lines.size(); ++i)
                if (lines.at(i).startsWith(prefix))
                    return lines.at(i);
            errors();
            if (limit.elapsed() > BrokerProcess::generousMs || program_.state() == QProcess::NotRunning ||
                broker_.process().state() == QProcess::NotRunning)
                return QString();
            QTest::qWait(10);
        }
    }

    BrokerProcess broker_;
    QProcess program_;
    QTemporaryDir shots_;
    QTemporaryDir work_;
    QString errors_;
    QStringList brokerLines_;
    int exitCode_ = -1;
};
