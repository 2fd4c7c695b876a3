#include <MyException.h>
#include <StringTools.h>

#include <QtTest>

class TestStringTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void smartSplitTokens_data();
    void smartSplitTokens();
    void smartSplitUnclosedQuote_data();
    void smartSplitUnclosedQuote();
};

void TestStringTools::smartSplitTokens_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("single blanks") << "CMD PROP ViewInfos" << QStringList{"CMD", "PROP", "ViewInfos"};
    QTest::newRow("runs of blanks and tabs") << "  TIME \t 18262.5    1.0  " << QStringList{"TIME", "18262.5", "1.0"};
    QTest::newRow("quoted run is one token") << "CMD STRUCT TrackVisible \"Sat 1|Sensor A\" true"
                                             << QStringList{"CMD", "STRUCT", "TrackVisible", "Sat 1|Sensor A", "true"};
    QTest::newRow("empty quotes give an empty token") << "A \"\" B" << QStringList{"A", "", "B"};
    QTest::newRow("empty quotes at the end") << "A \"\"" << QStringList{"A", ""};
    QTest::newRow("quotes join neighbours") << "x\"y z\"w" << QStringList{"xy zw"};
    QTest::newRow("quoted blanks only") << "\"   \"" << QStringList{"   "};
    QTest::newRow("empty line") << "" << QStringList{};
    QTest::newRow("blank line") << " \t " << QStringList{};
}

void TestStringTools::smartSplitTokens()
{
    QFETCH(QString, line);
    QFETCH(QStringList, tokens);
    QCOMPARE(smartSplit(line), tokens);
}

void TestStringTools::smartSplitUnclosedQuote_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("opened at the end") << "CMD \"";
    QTest::newRow("opened mid-line") << "CMD \"Sat 1 true";
    QTest::newRow("three quotes") << "\"a\" \"b";
}

void TestStringTools::smartSplitUnclosedQuote()
{
    QFETCH(QString, line);
    QVERIFY_EXCEPTION_THROWN(smartSplit(line), MyException);
}

QTEST_APPLESS_MAIN(TestStringTools)
#include "tst_StringTools.moc"
