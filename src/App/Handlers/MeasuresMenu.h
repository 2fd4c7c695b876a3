#pragma once

#include <QMenu>

namespace Orbiscan {
namespace App {

/*!
 * The candidate menu of a Shift click in a measure mode: one entry per map item under the
 * click. It tells when the pointer leaves it, so that the item of the last hovered entry loses
 * its highlight even while the menu stays open.
 */
class MeasuresMenu : public QMenu
{
    Q_OBJECT

public:
    explicit MeasuresMenu(QWidget* parent);

signals:
    void sigMenuLeft();

protected:
    void leaveEvent(QEvent* event) override;
};

} // namespace App
} // namespace Orbiscan
