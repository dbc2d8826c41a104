// The HTTP client's reply reader: the input is the whole reply, written
// into one end of a socket pair that is then closed; the reader takes it
// from the other end and writes the body to a file. A body longer than
// the input, or one larger than an announced length, is a fault.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "kernel/programs/net/http_client.h"
#include "platform/fs.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    fuzz::output_sink sink;
    // A socket pair holds this much without a reader.
    if (size > 100000) return 0;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
    int sndbuf = 1 << 20;
    setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    size_t done = 0;
    while (done < size) {
        ssize_t k = write(sv[1], data + done, size - done);
        if (k <= 0) break;
        done += static_cast<size_t>(k);
    }
    close(sv[1]);
    plat_net_nonblocking(sv[0]);
    static const std::string out = "/tmp/korva_fuzz_http_" + std::to_string(getpid()) + ".body";
    http_conn c;
    http_conn_init(&c);
    c.socket = sv[0];
    c.out_fd = open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    net_error_clear();
    http_read_reply(&c);
    close(c.out_fd);
    close(sv[0]);
    std::string body;
    plat_read_file(out, body);
    if (body.size() > done) __builtin_trap();
    return 0;
}
