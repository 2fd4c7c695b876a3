// The program: the suite's application object runs the one main window.

#include "App/MainWindow.h"

#include <MyApp.h>

#include <QIcon>

int main(int argc, char** argv)
{
    MyApp app(argc, argv, QStringLiteral("Kartovian"), false);
    // The application object initialises, shows and deletes the window.
    auto* window = new Orbiscan::App::MainWindow(nullptr);
    window->setWindowIcon(QIcon(QStringLiteral(":/resources/kartovian")));
    return app.exec(window);
}
