#include <CommonMainWindow.h>
#include <MyApp.h>
#include <MyException.h>

#include <QPointer>
#include <QTimer>
#include <QtConcurrent>
#include <QtTest>

namespace {

// A window that records its life and can fail its start-up.
class ProbeWindow : public CommonMainWindow
{
public:
    enum class Start { Succeed, Throw, ReturnCode };
    explicit ProbeWindow(Start start, int* initCalls, bool* shown)
        : start_(start)
        , initCalls_(initCalls)
        , shown_(shown)
    {
    }

    int initialize(const QStringList&) override
    {
        ++*initCalls_;
        if (start_ == Start::Throw)
            throw MyException(QStringLiteral("bad command line"));
        if (start_ == Start::ReturnCode)
            return 7;
        QTimer::singleShot(0, qApp, [] { qApp->exit(3); });
        return 0;
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        *shown_ = true;
        CommonMainWindow::showEvent(e);
    }

private:
    Start start_;
    int* initCalls_;
    bool* shown_;
};

// An object whose event handler throws, to check that the application survives it.
class ThrowingObject : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw MyException(QStringLiteral("handler failed"));
        return QObject::event(e);
    }
};

} // namespace

class TestMyApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialiseThenRunThenDelete();
    void initialiseThrows();
    void initialiseReturnsNonZero();
    void exceptionInEventHandlerIsLogged();
    void exceptionCrossesFutures();
    void textIsApartFromWhat();
};

static MyApp* theApp()
{
    return static_cast<MyApp*>(QCoreApplication::instance());
}

void TestMyApp::initialiseThenRunThenDelete()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kartovian"));
    int calls = 0;
    bool shown = false;
    QPointer<ProbeWindow> window = new ProbeWindow(ProbeWindow::Start::Succeed, &calls, &shown);
    QCOMPARE(theApp()->exec(window), 3);
    QCOMPARE(calls, 1);
    QVERIFY(shown);
    QVERIFY(window.isNull());
}

void TestMyApp::initialiseThrows()
{
    int calls = 0;
    bool shown = false;
    QPointer<ProbeWindow> window = new ProbeWindow(ProbeWindow::Start::Throw, &calls, &shown);
    QTest::ignoreMessage(QtCriticalMsg, "bad command line");
    const int code = theApp()->exec(window);
    QVERIFY(code != 0);
    QCOMPARE(calls, 1);
    QVERIFY(!shown);
    QVERIFY(window.isNull());
}

void TestMyApp::initialiseReturnsNonZero()
{
    int calls = 0;
    bool shown = false;
    ProbeWindow* window = new ProbeWindow(ProbeWindow::Start::ReturnCode, &calls, &shown);
    QCOMPARE(theApp()->exec(window), 7);
    QVERIFY(!shown);
}

void TestMyApp::exceptionInEventHandlerIsLogged()
{
    ThrowingObject target;
    QTest::ignoreMessage(QtWarningMsg, "handler failed");
    QEvent event(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&target, &event), false);
    // The application still delivers events afterwards.
    QEvent other(QEvent::None);
    QCoreApplication::sendEvent(&target, &other);
}

void TestMyApp::exceptionCrossesFutures()
{
    QFuture<int> future = QtConcurrent::run([]() -> int { throw MyException(QStringLiteral("from a worker")); });
    try {
        future.waitForFinished();
        QFAIL("no exception");
    } catch (const MyException& e) {
        QCOMPARE(e.getText(), QStringLiteral("from a worker"));
    }
}

void TestMyApp::textIsApartFromWhat()
{
    struct Named : MyException
    {
        using MyException::MyException;
        const char* what() const noexcept override { return "Named"; }
    };
    const Named e(QStringLiteral("the text"));
    QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Named"));
    QCOMPARE(e.getText(), QStringLiteral("the text"));
    std::unique_ptr<MyException> copy(e.clone());
    QCOMPARE(copy->getText(), QStringLiteral("the text"));
}

int main(int argc, char** argv)
{
    MyApp app(argc, argv, QStringLiteral("Kartovian"), false);
    TestMyApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MyApp.moc"
