/*
 * Turns socket calls and their errno values into small return codes for a client that polls. The
 * usual order is resolve, socket, nonblocking, connect; when connect returns 1, plat_net_writable
 * is asked until it says 1, and plat_net_pending_error then tells whether the connection
 * succeeded. Addresses travel between these calls as raw bytes in net_address.
 */
#include "platform/net.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

static_assert(sizeof(sockaddr_storage) <= sizeof(net_address::bytes), "an address fits its record");

int plat_net_resolve(const char *host, int port, net_address *out)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Leaves out address families for which this machine has no address configured.
    hints.ai_flags = AI_ADDRCONFIG;
    char service[16];
    std::snprintf(service, sizeof service, "%d", port);
    addrinfo *list = nullptr;
    int rc = getaddrinfo(host, service, &hints, &list);
    if (rc != 0) return rc;
    const addrinfo *pick = nullptr;
    for (const addrinfo *a = list; a; a = a->ai_next)
        if (a->ai_family == AF_INET) {
            pick = a;
            break;
        }
    // With no IPv4 entry the first result is taken; a list of IPv6 then IPv4 still yields the IPv4
    // one.
    if (!pick) pick = list;
    if (!pick || pick->ai_addrlen > sizeof out->bytes) {
        freeaddrinfo(list);
        return EAI_FAIL;
    }
    std::memcpy(out->bytes, pick->ai_addr, pick->ai_addrlen);
    out->length = static_cast<uint32_t>(pick->ai_addrlen);
    out->family = pick->ai_family;
    freeaddrinfo(list);
    return 0;
}

void plat_net_set_port(net_address *addr, int port)
{
    if (addr->family == AF_INET) {
        // Copied out and back because the byte array need not be aligned for a sockaddr_in.
        // Families other than the two handled here are left unchanged.
        sockaddr_in in;
        std::memcpy(&in, addr->bytes, sizeof in);
        in.sin_port = htons(static_cast<uint16_t>(port));
        std::memcpy(addr->bytes, &in, sizeof in);
    } else if (addr->family == AF_INET6) {
        sockaddr_in6 in6;
        std::memcpy(&in6, addr->bytes, sizeof in6);
        in6.sin6_port = htons(static_cast<uint16_t>(port));
        std::memcpy(addr->bytes, &in6, sizeof in6);
    }
}

int plat_net_socket(const net_address *addr)
{
    return socket(addr->family, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

int plat_net_nonblocking(int sock)
{
    int fl = fcntl(sock, F_GETFL);
    if (fl < 0) return -1;
    return fcntl(sock, F_SETFL, fl | O_NONBLOCK) < 0 ? -1 : 0;
}

int plat_net_connect(int sock, const net_address *addr)
{
    if (connect(sock, reinterpret_cast<const sockaddr *>(addr->bytes), addr->length) == 0) return 0;
    // An interrupted connect carries on in the background, so EINTR counts as under way and the
    // call must not be repeated.
    return errno == EINPROGRESS || errno == EINTR ? 1 : -1;
}

int plat_net_writable(int sock)
{
    pollfd p{sock, POLLOUT, 0};
    int n = poll(&p, 1, 0);
    if (n < 0) return errno == EINTR ? 0 : -1;
    // A failed connection shows up as POLLERR or POLLHUP; counting these as ready keeps the caller
    // from waiting forever.
    return n > 0 && (p.revents & (POLLOUT | POLLERR | POLLHUP)) ? 1 : 0;
}

int plat_net_pending_error(int sock, int *error)
{
    socklen_t len = sizeof *error;
    // Reading SO_ERROR also clears it, so the value must be kept from the first call.
    return getsockopt(sock, SOL_SOCKET, SO_ERROR, error, &len) == 0 ? 0 : -1;
}

long plat_net_send(int sock, const void *data, size_t n)
{
    // With MSG_NOSIGNAL a closed peer gives EPIPE instead of a signal that would end the process.
    ssize_t k = send(sock, data, n, MSG_NOSIGNAL);
    if (k >= 0) return static_cast<long>(k);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

long plat_net_recv(int sock, void *data, size_t n)
{
    ssize_t k = recv(sock, data, n, 0);
    if (k >= 0) return static_cast<long>(k);
    // "Nothing yet" needs its own code here, because 0 already means that the peer has closed.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -2 : -1;
}

int plat_net_close(int sock)
{
    // After EINTR the descriptor is released all the same on Linux: a
    // second close could hit a descriptor opened meanwhile.
    int rc = close(sock);
    return rc == 0 || errno == EINTR ? 0 : -1;
}

const char *plat_net_resolve_error(int code) { return gai_strerror(code); }
