#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

/*!
 * A TCP socket bound to \a port of the loopback host (0: any free one) and never listened on:
 * a connection there is refused, and the system hands the port to no one else, neither for a
 * server's port 0 nor as the local end of an outgoing connection. \a shared lets a server of
 * this process listen on the port while the socket holds it (both share the address); without
 * it, no other socket can be bound there at all. Returns the descriptor (-1 on failure) and
 * the port in \a bound.
 */
inline int holdLoopbackPort(int port, bool shared, int* bound = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<unsigned short>(port));
    socklen_t length = sizeof address;
    if ((shared && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    if (bound)
        *bound = int(ntohs(address.sin_port));
    return fd;
}

/*!
 * A port of the loopback host where a connection is always refused, the same for the whole
 * test process (0 when none could be had). A port merely free a moment ago is not enough when
 * tests run side by side: another test's server, given any free port, may get that one, and a
 * window meant to find no broker talks to it instead (and becomes that broker's client, ahead
 * of its own).
 */
inline int closedLocalPort()
{
    // Held, not shared, until the process ends.
    static const int port = [] {
        int bound = 0;
        return holdLoopbackPort(0, false, &bound) >= 0 ? bound : 0;
    }();
    return port;
}
