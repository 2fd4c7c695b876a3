#include "CommonMainWindow.h"

#include <QKeyEvent>

CommonMainWindow::CommonMainWindow(QWidget* parent)
    : QMainWindow(parent)
{
}

CommonMainWindow::~CommonMainWindow() = default;

int CommonMainWindow::initialize(const QStringList& /*arguments*/)
{
    return 0;
}

void CommonMainWindow::applyStoredGeometry()
{
}

void CommonMainWindow::setAlwaysOnTop(bool alwaysOnTop)
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, alwaysOnTop);
    // Changing a window flag hides the window; show it again where it was.
    if (visible)
        show();
}

void CommonMainWindow::enableFpsDisplay()
{
}

void CommonMainWindow::keyReleaseEvent(QKeyEvent* event)
{
    QMainWindow::keyReleaseEvent(event);
}
