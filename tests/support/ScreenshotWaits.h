#pragma once

// What a test of the main window's screenshots waits for and reads: the screenshots written
// beside the event loop, and the warnings logged meanwhile.

#include "App/MainWindow.h"
#include "App/Orbiscan.h"
#include "App/ScreenshotWriter.h"
#include "Deadline.h"
#include "MessageLog.h"

#include <QStringList>
#include <QTest>

//! Waits until the screenshots \a window asked for are written (or refused) and reported.
inline bool screenshotsWritten(Orbiscan::App::MainWindow& window)
{
    Orbiscan::App::ScreenshotWriter* writer = window.controller()->getScreenshotWriter();
    return QTest::qWaitFor([writer] { return writer->allWritten(); }, Deadline::generousMs);
}

//! The warnings of \a log but the broker's refused connection, which the wait lets come.
inline QStringList warningsBesidesTheBroker(const MessageLog& log)
{
    QStringList warnings = log.warnings();
    warnings.removeAll(QStringLiteral("Connection error to Broker: Connection refused"));
    return warnings;
}
