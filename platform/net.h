// POSIX sockets for the kernel's HTTP client: name lookup, a non-blocking
// stream socket, the connection wait and single sends and receives that
// never raise SIGPIPE. Nothing here waits: every call returns at once, and
// the client polls (keeping Break alive) between calls.
#pragma once
#include <cstddef>
#include <cstdint>

// One resolved address (IPv4 or IPv6) with its port.
struct net_address {
    uint8_t bytes[128];   // a struct sockaddr_storage
    uint32_t length = 0;
    int family = 0;
};

// Looks the host up (getaddrinfo, stream sockets) and fills out with its
// first IPv4 address, else its first address, for port. 0, or the lookup's
// error code (never 0) when the name cannot be resolved.
int plat_net_resolve(const char *host, int port, net_address *out);
// Sets the port of an address found earlier.
void plat_net_set_port(net_address *addr, int port);

// A new stream socket of the address's family, or -1 (errno set).
int plat_net_socket(const net_address *addr);
// Switches the socket to non-blocking mode; 0, or -1 (errno set).
int plat_net_nonblocking(int sock);
// Starts the connection: 0 connected, 1 under way, -1 failed (errno set).
int plat_net_connect(int sock, const net_address *addr);
// 1 when the socket can be written (the connection finished, well or not),
// 0 not yet, -1 when the test itself failed (errno set).
int plat_net_writable(int sock);
// The socket's pending error (SO_ERROR) into *error; 0, or -1 when it
// cannot be read.
int plat_net_pending_error(int sock, int *error);
// Sends once: the bytes accepted, 0 when the socket would block, -1 on an
// error (errno set).
long plat_net_send(int sock, const void *data, size_t n);
// Receives once: the bytes read, 0 at an orderly close, -2 when nothing is
// there yet, -1 on an error (errno set).
long plat_net_recv(int sock, void *data, size_t n);
// Closes the socket: 0, or -1 (errno set); an interrupted close counts as
// done (Linux releases the descriptor all the same).
int plat_net_close(int sock);
// The text of a lookup error code.
const char *plat_net_resolve_error(int code);
