#pragma once

#include <MyTime.h>

#include <QObject>

namespace Orbiscan {
namespace Carto {

/*!
 * An object that may ask for a new visualisation time (a track dragged by the user). The
 * updater relays the request to the controller, which sends it to the broker.
 */
class TimeProvider : public QObject
{
    Q_OBJECT

public:
    explicit TimeProvider(QObject* parent = nullptr);
    ~TimeProvider() override;

signals:
    void sigSetVisualizationTime(MyTime newTime);
};

} // namespace Carto
} // namespace Orbiscan
