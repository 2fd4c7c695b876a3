/*
 * Runs a main window from start-up to deletion and turns a MyException into a log entry. exec
 * takes ownership of the window, so it must be created with new.
 */
#include "MyApp.h"

#include "CommonMainWindow.h"
#include "MyException.h"

#include <QDebug>

MyApp::MyApp(int& argc, char** argv, const QString& applicationName, bool /*flag*/)
    : QApplication(argc, argv)
{
    setApplicationName(applicationName);
}

MyApp::~MyApp() = default;

int MyApp::exec(CommonMainWindow* window)
{
    if (!window)
        return 1;
    int code = 0;
    try {
        code = window->initialize(arguments());
    } catch (const MyException& e) {
        qCritical().noquote() << e.getText();
        delete window;
        return 1;
    }
    // A non-zero code ends the program before the window is shown.
    if (code != 0) {
        delete window;
        return code;
    }
    window->show();
    code = QApplication::exec();
    delete window;
    return code;
}

bool MyApp::notify(QObject* receiver, QEvent* event)
{
    // Catches here so that a handler's exception does not unwind through Qt's event loop; the
    // event then counts as unhandled.
    try {
        return QApplication::notify(receiver, event);
    } catch (const MyException& e) {
        qWarning().noquote() << e.getText();
    }
    return false;
}
