#pragma once

#include <QApplication>

class CommonMainWindow;

/*!
 * \brief The suite's application object.
 *
 * It makes the given name the application name and runs one main window: exec() calls
 * the window's initialize() once, shows the window, runs the event loop and deletes the
 * window afterwards. A MyException escaping an event handler is logged as a warning and
 * the program goes on.
 */
class MyApp : public QApplication
{
    Q_OBJECT

public:
    /*!
     * \param argc argument count, by reference as QApplication needs it
     * \param argv argument vector
     * \param applicationName becomes QCoreApplication::applicationName()
     * \param flag kept for the suite's signature; it selects nothing here
     */
    MyApp(int& argc, char** argv, const QString& applicationName, bool flag = false);
    ~MyApp() override;

    /*!
     * \brief Initialises and runs \a window, then deletes it.
     * \return the event loop's code; 1 when initialize() threw MyException (logged as
     * critical, nothing shown); initialize()'s own value when it is not 0
     */
    int exec(CommonMainWindow* window);

    bool notify(QObject* receiver, QEvent* event) override;
};
