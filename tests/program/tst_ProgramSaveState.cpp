// The broker stores what restores a view: "CMD SERVICE SaveState" through the whole program
// gives the projection centre, the view and the selection, in that order, then the closing line,
// exactly as the broker prints them; "SaveWindow" gives the window's rectangle alone.

#include "ProgramSession.h"

#include <QtTest>

class TestProgramSaveState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesInOrder();
};

void TestProgramSaveState::linesInOrder()
{
    ProgramSession run;
    run.clientId = 1;
    QString why;
    QVERIFY2(run.start(&why), qPrintable(why));
    run.send(QStringLiteral("CMD PROP WindowGeometry 0 0 900 600"));
    run.setTime(12.0);
    // The map as it starts: centred on longitude 0, fitted, nothing followed.
    run.send(QStringLiteral("CMD SERVICE SaveState"));
    // Turned by a quarter about the pole, zoomed and scrolled.
    run.send(QStringLiteral("CMD PROP ProjectionCenter \"0.707107 0 0 0.707107\""));
    run.send(QStringLiteral("CMD PROP ViewInfos 1000 1000 100 50"));
    run.send(QStringLiteral("CMD SERVICE SaveState"));
    // Fitted again, following the satellite.
    run.send(QStringLiteral("CMD PROP ViewInfos Default"));
    run.send(QStringLiteral("CMD PROP SelectObject \"Earth|Drifter\""));
    run.send(QStringLiteral("CMD SERVICE SaveState"));
    run.send(QStringLiteral("CMD SERVICE SaveWindow"));
    QVERIFY2(run.sync(&why), qPrintable(why));
    QVERIFY2(run.finish(&why), qPrintable(why));

    const QString store = QStringLiteral("CMD SERVICE StoreCommand ");
    const QStringList expected{
        QStringLiteral("INIT Kartovian CONSTRAINT 1.0 1"),
        store + QStringLiteral("CMD PROP ProjectionCenter \"1 0 0 0\""),
        store + QStringLiteral("CMD PROP ViewInfos Default"),
        store + QStringLiteral("CMD PROP SelectObject \"\""),
        QStringLiteral("CMD SERVICE SaveStateFinished"),
        store + QStringLiteral("CMD PROP ProjectionCenter \"0.707107 0 0 0.707107\""),
        store + QStringLiteral("CMD PROP ViewInfos 1000 1000 100 50"),
        store + QStringLiteral("CMD PROP SelectObject \"\""),
        QStringLiteral("CMD SERVICE SaveStateFinished"),
        store + QStringLiteral("CMD PROP ProjectionCenter \"0.707107 0 0 0.707107\""),
        store + QStringLiteral("CMD PROP ViewInfos Default"),
        store + QStringLiteral("CMD PROP SelectObject \"Earth|Drifter\""),
        QStringLiteral("CMD SERVICE SaveStateFinished"),
        store + QStringLiteral("CMD PROP WindowGeometry 0 0 900 600"),
        QStringLiteral("CMD SERVICE Synchronized"),
    };
    QCOMPARE(run.clientLines(), expected);
    QVERIFY2(!run.errors().contains(QStringLiteral("Bad ")), qPrintable(run.errors()));
}

QTEST_MAIN(TestProgramSaveState)
#include "tst_ProgramSaveState.moc"
