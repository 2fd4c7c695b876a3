// The program: the suite's application object runs the one main window.

#include "App/MainWindow.h"
#include "Graphics/Tiles/TileManager.h"

#include <MyApp.h>

#include <QDebug>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    MyApp app(argc, argv, QStringLiteral("Kartovian"), false);
    // The application object initialises, shows and deletes the window.
    auto* window = new Orbiscan::App::MainWindow(nullptr);
    window->setWindowIcon(QIcon(QStringLiteral(":/resources/kartovian")));
    const int code = app.exec(window);
    using Orbiscan::Graphics::TileManager;
    if (!TileManager::stopAllWebRequesters(TileManager::requesterStopMs)) {
        // A web service's answer holds a requester's thread inside the network library (a head
        // of a hundred thousand fields takes it minutes). The process ends without that thread,
        // and without the destructors of the values it could still reach.
        qWarning().noquote() << QStringLiteral("A web map service's requester did not stop within %1 s; the "
                                               "program ends without it.")
                                    .arg(TileManager::requesterStopMs / 1000);
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
