#pragma once

#include <QtGlobal>

/*!
 * \brief Settings the suite's applications share.
 */
class CommonApplicationSettings
{
public:
    //! \brief The broker's default TCP port on the loopback host.
    static constexpr quint16 _defaultServerPort__ = 47150;
};
