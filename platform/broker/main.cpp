// The stand-in broker: serves the broker's line protocol on the loopback host so that the map
// view can be run and tested without the suite. Its options are described in the README.

#include "Broker.h"
#include "BrokerClock.h"
#include "BrokerScript.h"
#include <CommonApplicationSettings.h>
#include <MyException.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

namespace {

// Prints to standard error, apart from the broker's own output, and returns the exit code, so that
// main can report and leave in one statement.
int fail(const QString& text)
{
    QTextStream(stderr) << "wuxbroker: " << text << Qt::endl;
    return 2;
}

} // namespace

// Checks the options before it opens the port, then connects standard input and the end of the
// broker to the event loop, and last starts the script. The broker, the notifier and the input
// buffer are locals used by handlers, so they have to live until exec returns.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wuxbroker"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in broker for the WUX viewers, on the loopback host."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("TCP port on the loopback host; 0 picks a free one (default %1).")
            .arg(CommonApplicationSettings::_defaultServerPort__),
        QStringLiteral("port"), QString::number(CommonApplicationSettings::_defaultServerPort__));
    const QCommandLineOption dateOption(
        QStringLiteral("date"), QStringLiteral("Start time in Julian days from 1950 (default: the wall clock now)."),
        QStringLiteral("jd1950"));
    const QCommandLineOption ratioOption(QStringLiteral("ratio"),
                                         QStringLiteral("Start time ratio, simulated seconds per second (default 1)."),
                                         QStringLiteral("ratio"), QStringLiteral("1"));
    const QCommandLineOption periodOption(
        QStringLiteral("period"),
        QStringLiteral("Milliseconds between regular TIME lines; 0 sends them only on changes (default 1000)."),
        QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption scriptOption(
        QStringLiteral("script"),
        QStringLiteral("Script file: lines '<delay ms> <line>'; the broker stops after the last one."),
        QStringLiteral("file"));
    const QCommandLineOption clientsOption(
        QStringLiteral("clients"),
        QStringLiteral("Start the script once this many clients have connected (default 0: at once)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption keepOption(
        QStringLiteral("keep"),
        QStringLiteral("Keep serving after the script's last line, until 'quit' on standard input or a signal."));
    parser.addOptions({portOption, dateOption, ratioOption, periodOption, scriptOption, clientsOption, keepOption});
    // Ends the program itself for the help option and for options it does not know.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // Tested on the wider type, before the cast to quint16 below: 70000 would otherwise wrap round
    // to port 4464.
    if (!ok || port > 65535)
        return fail(QStringLiteral("invalid port: %1").arg(parser.value(portOption)));
    // The wall clock is only the default. A date that is given but unreadable is an error and does
    // not fall back to it.
    double date = MyTime::now().toJD1950();
    if (parser.isSet(dateOption)) {
        date = BrokerClock::readNumber(parser.value(dateOption), &ok);
        if (!ok)
            return fail(QStringLiteral("invalid date: %1").arg(parser.value(dateOption)));
    }
    // Any finite number is accepted, including 0, which holds the time still, and negative ones,
    // which run it backwards.
    const double ratio = BrokerClock::readNumber(parser.value(ratioOption), &ok);
    if (!ok)
        return fail(QStringLiteral("invalid ratio: %1").arg(parser.value(ratioOption)));
    const int period = parser.value(periodOption).toInt(&ok);
    // 0 is allowed and switches the regular TIME lines off.
    if (!ok || period < 0)
        return fail(QStringLiteral("invalid period: %1").arg(parser.value(periodOption)));
    const int clients = parser.value(clientsOption).toInt(&ok);
    if (!ok || clients < 0)
        return fail(QStringLiteral("invalid number of clients: %1").arg(parser.value(clientsOption)));
    BrokerScript script;
    if (parser.isSet(scriptOption)) {
        try {
            // A bad script is reported before the port is opened, so no viewer connects to a
            // broker that is about to quit.
            script = BrokerScript::fromFile(parser.value(scriptOption));
        } catch (const MyException& e) {
            return fail(e.getText());
        }
    }

    QTextStream out(stdout);
    // The broker copies the clock but keeps a reference to the stream, so out is declared before
    // it and outlives it.
    Broker broker(BrokerClock(date, ratio), period, out);
    if (!broker.listen(static_cast<quint16>(port)))
        return fail(QStringLiteral("cannot listen on port %1: %2").arg(port).arg(broker.errorString()));
    QObject::connect(&broker, &Broker::sigFinished, &app, &QCoreApplication::quit);
    // Asks the broker for the port instead of printing the option, because for 0 the system has
    // picked one. Whoever starts the program can read the port from this line.
    out << "listening on port " << broker.port() << Qt::endl;

    // Standard input: "quit" stops the broker; any other line is sent to every client.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Holds input across calls, since a read may end in the middle of a line or bring several at
    // once.
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // At the end of the input the descriptor stays readable, so the handler would be
            // called again and again. The broker itself goes on serving.
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, int(n));
        int lf;
        // After "TIME 27000\nqu" the first line is sent and "qu" waits in the buffer for the rest.
        while ((lf = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLatin1(pending.left(lf)).trimmed();
            // Removed before the line is acted on; the extra 1 takes the line feed with it.
            pending.remove(0, lf + 1);
            if (line == QLatin1String("quit"))
                broker.stop();
            else if (!line.isEmpty())
                broker.send(line);
        }
    });

    // Without a script the broker serves until "quit" or a signal, and the options for clients and
    // keeping have no effect.
    if (parser.isSet(scriptOption))
        broker.play(script, clients, parser.isSet(keepOption));
    return app.exec();
}
