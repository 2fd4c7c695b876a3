// Hostile window commands against the whole program: a one-pixel window at the least screen
// coordinate (narrower than its frame), and screenshots of a window larger than any screen.
// The program keeps a client of a pixel, refuses the screenshots by name, and answers and ends
// as always; the sanitizer build says whether any sum on the way overflowed.

#include "ProgramSession.h"

#include <QFileInfo>
#include <QtTest>

namespace {

void checkCleanEnd(ProgramSession& session)
{
    QString why;
    QVERIFY2(session.finish(&why), qPrintable(why));
    const QString errors = session.errors();
    QCOMPARE(session.exitCode(), 1);
    for (const char* fault : {"runtime error", "ERROR: AddressSanitizer"})
        QVERIFY2(!errors.contains(QLatin1String(fault)), qPrintable(errors.right(4000)));
}

} // namespace

class TestProgramHostileWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onePixelWindowAtTheLeastCoordinate_data();
    void onePixelWindowAtTheLeastCoordinate();
    void screenshotsOfAWindowLargerThanAnyScreen();
};

void TestProgramHostileWindow::onePixelWindowAtTheLeastCoordinate_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("left end") << "CMD PROP WindowGeometry -2147483648 0 1 1";
    QTest::newRow("top end") << "CMD PROP WindowGeometry 0 -2147483648 1 1";
    QTest::newRow("both ends") << "CMD PROP WindowGeometry -2147483648 -2147483648 1 1";
}

void TestProgramHostileWindow::onePixelWindowAtTheLeastCoordinate()
{
    QFETCH(QString, line);
    ProgramSession session;
    QString why;
    QVERIFY2(session.start(&why), qPrintable(why));
    session.send(line);
    session.send(QStringLiteral("CMD SERVICE SaveWindow"));
    QVERIFY2(session.sync(&why), qPrintable(why));
    // Taken, and reported back as a rectangle of the screen's coordinates.
    const QStringList lines = session.clientLines();
    const QString prefix = QStringLiteral("CMD SERVICE StoreCommand CMD PROP WindowGeometry ");
    QString stored;
    for (const QString& sent : lines)
        if (sent.startsWith(prefix))
            stored = sent.mid(prefix.size());
    const QStringList values = stored.split(QLatin1Char(' '));
    QCOMPARE(values.size(), 4);
    QVERIFY2(values.at(2).toInt() >= 1 && values.at(3).toInt() >= 1, qPrintable(stored));
    checkCleanEnd(session);
}

// Four screenshots of a window of 8000 x 4500 px, past an 8K screen, then a synchronisation:
// each is refused by name before anything is grabbed, and none is written.
void TestProgramHostileWindow::screenshotsOfAWindowLargerThanAnyScreen()
{
    ProgramSession session;
    QString why;
    QVERIFY2(session.start(&why), qPrintable(why));
    session.send(QStringLiteral("CMD PROP WindowGeometry 0 0 8000 4500"));
    QVERIFY2(session.sync(&why), qPrintable(why));
    for (int i = 0; i < 4; ++i)
        session.send(QStringLiteral("CMD SERVICE TakeScreenshot \"%1\"").arg(session.shotPath(QString::number(i))));
    QVERIFY2(session.sync(&why), qPrintable(why));
    const QString errors = session.errors();
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!QFileInfo::exists(session.shotPath(QString::number(i))));
        QVERIFY2(errors.contains(QStringLiteral("Error creating screenshot: %1 (the view is ")
                                     .arg(session.shotPath(QString::number(i)))),
                 qPrintable(errors.right(2000)));
    }
    // A window of an ordinary size is shot again.
    session.send(QStringLiteral("CMD PROP WindowGeometry 0 0 800 450"));
    QVERIFY(!session.screenshot(QStringLiteral("ordinary")).isNull());
    checkCleanEnd(session);
}

QTEST_MAIN(TestProgramHostileWindow)
#include "tst_ProgramHostileWindow.moc"
