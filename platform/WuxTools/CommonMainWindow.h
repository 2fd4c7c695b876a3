#pragma once

#include <QMainWindow>
#include <QStringList>

/*!
 * \brief Base of the suite's main windows, driven by MyApp.
 *
 * The life of a window: MyApp::exec calls initialize() exactly once; when it returns 0
 * the window is shown and the event loop runs; MyApp deletes the window after the loop.
 */
class CommonMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit CommonMainWindow(QWidget* parent = nullptr);
    ~CommonMainWindow() override;

    /*!
     * \brief Start-up hook, called once before the event loop.
     * \param arguments the command line; windows may ignore it and read the application's
     * \return 0 when start-up is complete; any other value ends the program with it
     * \throws MyException when start-up fails
     */
    virtual int initialize(const QStringList& arguments);
    //! \brief Restores the window rectangle the window keeps; nothing by default.
    virtual void applyStoredGeometry();
    //! \brief Keeps the window above the others, or no longer.
    virtual void setAlwaysOnTop(bool alwaysOnTop);
    //! \brief Turns on the window's frame-rate display; nothing by default.
    virtual void enableFpsDisplay();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};
