/*
 * Checks how CommandLine::parse turns an argument list into settings, and what it does with bad
 * input. Three table-driven groups cover the outcomes: errors that end in a MyException with an
 * exact text, settings that come back in the result, and warnings that are logged while parsing
 * goes on to a result. The tables write PROJECT and DIR for paths known only at run time, and
 * expand() replaces them just before each call to parse. initTestCase() must come first, as it
 * creates the directory and the project file behind these words.
 */
#include "App/CommandLine.h"

#include <MyException.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Orbiscan::App::CommandLine;
using Orbiscan::Carto::UpdatableMode;

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void errors_data();
    void errors();
    void settings_data();
    void settings();
    void warnings_data();
    void warnings();

private:
    // Placeholders in the tables: PROJECT (a readable file), DIR (a writable directory).
    QStringList expand(const QStringList& arguments) const;

    // Removed with its contents when the test object is destroyed, so the project file lasts
    // through all the rows.
    QTemporaryDir dir_;
    QString project_;
};

void TestCommandLine::initTestCase()
{
    // A failure here ends the whole run, since the rows below would otherwise fail for lack of a
    // directory.
    QVERIFY(dir_.isValid());
    project_ = dir_.filePath(QStringLiteral("mission.xml"));
    QFile file(project_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<Project/>\n");
}

QStringList TestCommandLine::expand(const QStringList& arguments) const
{
    QStringList result;
    // Only a whole argument equal to a placeholder is replaced; all others, options included, pass
    // unchanged and in the same order.
    for (const QString& a : arguments)
        result << (a == QLatin1String("PROJECT") ? project_ : a == QLatin1String("DIR") ? dir_.path() : a);
    return result;
}

void TestCommandLine::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Never created, so it serves as a missing project, a missing data directory and a missing
    // temporary directory.
    const QString missing = dir_.filePath(QStringLiteral("none.xml"));
    QTest::newRow("no argument") << QStringList() << "Missing project file and client ID!";
    QTest::newRow("only a project") << QStringList{"PROJECT"} << "Missing project file and client ID!";
    // The argument is expanded later, but the message is built here from dir_.path(); expand() has
    // to use the same text for the two to match.
    QTest::newRow("a directory as project") << QStringList{"DIR", "3"} << "Invalid project path: " + dir_.path();
    // The project file is examined first: a bad identifier or option behind it is not reached.
    QTest::newRow("missing project before a bad identifier")
        << QStringList{missing, "abc", "--mode", "x"} << "Invalid project path: " + missing;
    QTest::newRow("letters as identifier") << QStringList{"PROJECT", "abc"} << "Invalid application ID";
    QTest::newRow("port x") << QStringList{"PROJECT", "3", "--serverport", "x"} << "Invalid server port";
    // A number, but above 65535, the largest port; the row "port 65535" in settings_data() holds
    // the other side of this limit.
    QTest::newRow("port 70000") << QStringList{"PROJECT", "3", "--serverport", "70000"} << "Invalid server port";
    QTest::newRow("port -1") << QStringList{"PROJECT", "3", "--serverport", "-1"} << "Invalid server port";
    // Although its text starts with "Warning:", this message is thrown and ends the parsing. Mode
    // words are case-sensitive: "sky" is accepted elsewhere in these tables.
    QTest::newRow("mode with a capital") << QStringList{"PROJECT", "3", "--mode", "Sky"}
                                         << "Warning: Unknown initialisation mode";
    QTest::newRow("mode last") << QStringList{"PROJECT", "3", "--mode"} << "Missing argument after option: --mode";
    QTest::newRow("port last") << QStringList{"PROJECT", "3", "--serverport"}
                               << "Missing argument after option: --serverport";
    QTest::newRow("missing data directory")
        << QStringList{"PROJECT", "3", "--datadir", missing} << "Invalid project data directory";
    // On Linux /proc exists but takes no new files, so it differs from the missing directory in
    // the next row while giving the same message.
    QTest::newRow("read-only temporary directory")
        << QStringList{"PROJECT", "3", "--tempdir", "/proc"} << "Invalid temporary directory";
    QTest::newRow("missing temporary directory")
        << QStringList{"PROJECT", "3", "--tempdir", missing} << "Invalid temporary directory";
    // Options are read left to right, every occurrence checked.
    QTest::newRow("second port bad") << QStringList{"PROJECT", "3", "--serverport", "5", "--serverport", "y"}
                                     << "Invalid server port";
}

void TestCommandLine::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    try {
        // The result is dropped, as only the exception counts. QFAIL is reached when parse returns
        // normally, and an exception of another type is not caught here.
        CommandLine::parse(expand(arguments));
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), message);
    }
}

void TestCommandLine::settings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("tempDir");
    // The row without options fixes the defaults: port 0, no closing on disconnection, mode 0 and
    // no temporary directory.
    QTest::newRow("defaults") << QStringList{"PROJECT", "7"} << 7 << 0 << false << 0 << false;
    QTest::newRow("port 0 keeps the default")
        << QStringList{"PROJECT", "7", "--serverport", "0"} << 7 << 0 << false << 0 << false;
    QTest::newRow("port 65535") << QStringList{"PROJECT", "7", "--serverport", "65535"} << 7 << 65535 << false << 0
                                << false;
    // The identifier -2 is taken as a number in second place, not as an unknown option. The word
    // "nadir" gives mode 3.
    QTest::newRow("every option") << QStringList{"PROJECT", "-2",    "--serverport", "47151", "--closeondisconnected",
                                                 "--mode",  "nadir", "--datadir",    "DIR",   "--tempdir",
                                                 "DIR"}
                                  << -2 << 47151 << true << 3 << true;
    // A repeated option overwrites the earlier value: "sky" alone would give 2, "zenith" after it
    // gives 4.
    QTest::newRow("the last mode holds") << QStringList{"PROJECT", "7", "--mode", "sky", "--mode", "zenith"} << 7 << 0
                                         << false << 4 << false;
    // No warning is due because nothing follows; the warnings table has the case with words behind
    // it.
    QTest::newRow("a final -- changes nothing") << QStringList{"PROJECT", "7", "--"} << 7 << 0 << false << 0 << false;
    // The word after an option is its value whatever it begins with, so "-0" is read as port 0 and
    // not as an option.
    QTest::newRow("a value may begin with a dash")
        << QStringList{"PROJECT", "7", "--serverport", "-0"} << 7 << 0 << false << 0 << false;
}

void TestCommandLine::settings()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, id);
    QFETCH(int, port);
    QFETCH(bool, close);
    QFETCH(int, mode);
    QFETCH(bool, tempDir);
    const CommandLine s = CommandLine::parse(expand(arguments));
    // Both sides are made absolute, so the form in which the path was given does not matter.
    QCOMPARE(s.projectFile.absoluteFilePath(), QFileInfo(project_).absoluteFilePath());
    QCOMPARE(s.applicationId, id);
    QCOMPARE(s.serverPort, port);
    QCOMPARE(s.closeOnDisconnected, close);
    QCOMPARE(int(s.mode), mode);
    // An unset directory may show as an empty path or as ".", the path of a default QDir. The left
    // side is thus true when none was given, which must be the opposite of tempDir.
    QCOMPARE(s.temporaryDirectory.path().isEmpty() || s.temporaryDirectory.path() == QLatin1String("."), !tempDir);
}

void TestCommandLine::warnings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<int>("mode");
    QTest::newRow("unknown option, later options still read")
        << QStringList{"PROJECT", "3", "-x", "--mode", "sky"} << QStringList{"Warning: Unknown option: -x"} << 2;
    // The word is compared whole and not split at the equals sign, so the mode stays 0.
    QTest::newRow("option with an equals sign is unknown")
        << QStringList{"PROJECT", "3", "--mode=sky"} << QStringList{"Warning: Unknown option: --mode=sky"} << 0;
    // The first word that is neither an option nor an option's value ends the reading. It and all
    // words after it go into one warning, joined by blanks, and "--mode sky" has no effect.
    QTest::newRow("extra argument stops the reading")
        << QStringList{"PROJECT", "3", "extra", "--mode", "sky"}
        << QStringList{"Warning: Too many arguments after options: extra --mode sky"} << 0;
    QTest::newRow("options after --") << QStringList{"PROJECT", "3", "--", "--mode", "sky"}
                                      << QStringList{"Warning: Too many arguments after options: --mode sky"} << 0;
    // An unknown option is skipped alone, so "--mode nadir" still gives 3; the reading then stops
    // at "left".
    QTest::newRow("both warnings") << QStringList{"PROJECT", "3", "--Mode", "--mode", "nadir", "left", "over"}
                                   << QStringList{"Warning: Unknown option: --Mode",
                                                  "Warning: Too many arguments after options: left over"}
                                   << 3;
}

void TestCommandLine::warnings()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, logged);
    QFETCH(int, mode);
    // Registered before the call to parse. An announced message that does not come fails the test,
    // so this checks the warnings as well as keeping them out of the log.
    for (const QString& line : logged)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
    QCOMPARE(int(CommandLine::parse(expand(arguments)).mode), mode);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
