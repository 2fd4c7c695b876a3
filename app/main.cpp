// The program: the suite's application object runs the one main window.

#include "App/MainWindow.h"
#include "Graphics/Tiles/TileManager.h"

#include <MyApp.h>

#include <QIcon>

int main(int argc, char** argv)
{
    MyApp app(argc, argv, QStringLiteral("Kartovian"), false);
    // The application object initialises, shows and deletes the window.
    auto* window = new Orbiscan::App::MainWindow(nullptr);
    window->setWindowIcon(QIcon(QStringLiteral(":/resources/kartovian")));
    const int code = app.exec(window);
    // A requester held by a web service's answer is waited for a few seconds only.
    Orbiscan::Graphics::TileManager::endWebRequesters(code);
    return code;
}
