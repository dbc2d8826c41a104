#include "kernel/programs/net/http_client.h"

#include <sys/utsname.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "platform/clock.h"

http_conn http_connection;
http_state http_module;

namespace {

// End codes of the character reader.
constexpr int END_CLOSED = 1000, END_ERROR = 1001, END_BREAK = 1002, END_TIMEOUT = 1003;
// Results of a receive besides a count.
constexpr long RECV_ERROR = -1, RECV_BREAK = -2, RECV_TIMEOUT = -3;

// The progress notes are pieces of one line; a trace that follows them
// starts a line of its own.
bool note_open = false;

void progress_note(const char *piece)
{
    disp_status_note(piece, 0);
    note_open = interp.debug != 0;
}

// One trace line; a reply line traced as it came keeps only one line end.
void trace(const std::string &text)
{
    if (!interp.debug) return;
    if (note_open) disp_text_at(1, "\n");
    note_open = false;
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    disp_text_at(1, line + "\n");
}

void status(const char *text) { disp_http_note(text, 0); }
void status_clear() { disp_http_note(nullptr, 0); }

int sticky(int code)
{
    if (code && !http_module.net_error) http_module.net_error = code;
    return code;
}

// True once the whole seconds since start reach the limit.
bool expired(uint32_t start, int32_t limit_s)
{
    return (plat_clock_ms() - start) / 1000 >= static_cast<uint32_t>(limit_s < 0 ? 0 : limit_s);
}

// Keeps the session alive during a wait; true when Break was asked for.
bool wait_step()
{
    win_pump_pending(0);
    if (interp.break_flag) return true;
    plat_sleep_ms(1);
    return interp.break_flag != 0;
}

void close_socket(http_conn *conn)
{
    if (conn->socket < 0) return;
    int rc = plat_net_close(conn->socket);
    trace("closesocket(" + std::to_string(conn->socket) + ") = " + std::to_string(rc));
    if (rc != 0) trace("closesocket: SOCKET_ERROR: " + std::to_string(errno));
    conn->socket = -1;
}

// The connection wait: 0 connected, -1 failed, -2 Break, -3 time-out.
int connect_wait(http_conn *conn, const net_address *addr)
{
    int rc = plat_net_connect(conn->socket, addr);
    trace("connect(" + std::to_string(conn->socket) + ",...," + std::to_string(addr->length) +
          ") = " + std::to_string(rc == 0 ? 0 : -1));
    if (rc == 0) return 0;
    if (rc < 0) {
        trace("connect: SOCKET_ERROR: " + std::to_string(errno));
        return -1;
    }
    const uint32_t start = plat_clock_ms();
    for (;;) {
        int w = plat_net_writable(conn->socket);
        if (w < 0) {
            trace("select: SOCKET_ERROR: " + std::to_string(errno));
            return -1;
        }
        if (interp.break_flag) return -2;
        if (w > 0) {
            if (!setv.getsockopt) return 0;
            int err = 0;
            int g = plat_net_pending_error(conn->socket, &err);
            trace("getsockopt(" + std::to_string(conn->socket) + ",SOL_SOCKET,SO_ERROR,...) = " +
                  std::to_string(g));
            if (g != 0) {
                trace("getsockopt: SOCKET_ERROR: " + std::to_string(errno));
                return -1;
            }
            return err == 0 ? 0 : -1;
        }
        win_pump_pending(0);
        if (interp.break_flag) return -2;
        plat_sleep_ms(1);
        if (expired(start, perm_settings.timeout1)) return -3;
    }
}

// Resolves the name (through the cache when use_cache) into addr.
int lookup(const char *name, int port, bool proxy, bool use_cache, net_address *addr)
{
    http_state &m = http_module;
    if (use_cache && !m.cache_host.empty() && m.cache_host == name && m.cache_uses <= 20) {
        ++m.cache_uses;
        *addr = m.cache_addr;
        plat_net_set_port(addr, port);
        return 0;
    }
    int rc = plat_net_resolve(name, port, addr);
    if (rc != 0) {
        if (use_cache) m.cache_host.clear();
        trace("gethostbyname: error " + std::to_string(rc) + " (" + plat_net_resolve_error(rc) + ")");
        return sticky(proxy ? NET_PROXY_HOST : NET_NO_HOST);
    }
    if (use_cache) {
        m.cache_host = name;
        m.cache_addr = *addr;
        m.cache_uses = 0;
    }
    return 0;
}

// Socket, non-blocking mode and connection; an outcome code.
int open_socket(http_conn *conn, const net_address *addr, bool proxy)
{
    status("opening connection (local)...");
    conn->socket = plat_net_socket(addr);
    trace("socket(" + std::to_string(addr->family) + ",SOCK_STREAM,0) = " + std::to_string(conn->socket));
    if (conn->socket < 0) {
        trace("socket: SOCKET_ERROR: " + std::to_string(errno));
        return sticky(NET_NO_SOCKET);
    }
    int nb = plat_net_nonblocking(conn->socket);
    trace("ioctlsocket(" + std::to_string(conn->socket) + ",FIONBIO) = " + std::to_string(nb));
    if (nb != 0) {
        trace("could not set socket nonblocking");
        close_socket(conn);
        return sticky(NET_NONBLOCK);
    }
    status("contacting host...");
    int rc = connect_wait(conn, addr);
    if (rc == 0) return 0;
    close_socket(conn);
    return sticky(rc == -3 ? NET_TIMEOUT : rc == -2 ? NET_BREAK : proxy ? NET_PROXY_CONNECT : NET_CONNECT);
}

int send_all(http_conn *conn, const std::string &piece)
{
    if (http_module.net_error) return http_module.net_error;
    const bool proxy = http_proxy_on();
    size_t done = 0;
    const uint32_t start = plat_clock_ms();
    while (done < piece.size()) {
        long k = plat_net_send(conn->socket, piece.data() + done, piece.size() - done);
        trace("send(" + std::to_string(conn->socket) + ",...," + std::to_string(piece.size() - done) +
              ",0) = " + std::to_string(k));
        if (k < 0) {
            trace("send failed with " + std::to_string(errno));
            return sticky(proxy ? NET_PROXY_SEND : NET_SEND);
        }
        if (k > 0) {
            done += static_cast<size_t>(k);
            continue;
        }
        win_pump_pending(0);
        if (interp.break_flag) return sticky(NET_BREAK);
        if (expired(start, perm_settings.timeout2)) return sticky(NET_TIMEOUT);
        plat_sleep_ms(1);
    }
    return 0;
}

int send_request(http_conn *conn)
{
    if (http_module.net_error) return http_module.net_error;
    status("requesting link...");
    const proxy_prefs_state &p = proxy_prefs;
    const bool proxy = http_proxy_on();
    std::string line = proxy ? "GET http://" + std::string(conn->host) + ":" + std::to_string(conn->port) + conn->path
                             : "GET " + std::string(conn->path);
    line += " HTTP/1.0\r\n";
    trace("send 1: " + line.substr(0, line.size() - 2));
    if (int rc = send_all(conn, line)) return rc;
    if (proxy && p.use_auth) {
        trace("send proxyauth:");
        std::string cred = p.user + ":" + p.password;
        if (int rc = send_all(conn, "Proxy-Authorization: Basic " + base64_encode(cred.c_str()) + "\r\n")) return rc;
    }
    line = proxy ? "Proxy-Connection: Keep-Alive\r\n" : "Connection: Keep-Alive\r\n";
    trace("send 2: " + line.substr(0, line.size() - 2));
    if (int rc = send_all(conn, line)) return rc;
    char agent[512];
    http_user_agent(agent, sizeof agent);
    trace(std::string("send 3: ") + std::string(agent, std::strlen(agent) - 2));
    if (int rc = send_all(conn, agent)) return rc;
    line = "Host: " + std::string(conn->host);
    if (p.send_port) line += ":" + std::to_string(conn->port);
    trace("send 4: " + line);
    if (int rc = send_all(conn, line + "\r\n")) return rc;
    line = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    trace("send 5: " + line);
    if (int rc = send_all(conn, line + "\r\n")) return rc;
    trace("send 6: ");
    if (int rc = send_all(conn, "\r\n")) return rc;
    trace("sends complete.");
    return 0;
}

// One receive with the no-progress limit: a count, 0 at the close, or
// RECV_ERROR, RECV_BREAK, RECV_TIMEOUT.
long recv_some(http_conn *conn, char *buf, size_t n)
{
    const uint32_t start = plat_clock_ms();
    for (;;) {
        long k = plat_net_recv(conn->socket, buf, n);
        if (k >= 0) return k;
        if (k == -1) {
            trace("recv: SOCKET_ERROR: " + std::to_string(errno));
            return RECV_ERROR;
        }
        if (wait_step()) return RECV_BREAK;
        if (expired(start, perm_settings.timeout2)) return RECV_TIMEOUT;
    }
}

int getc_net(http_conn *conn)
{
    if (conn->read_pos < conn->read_len) return conn->last_char = static_cast<unsigned char>(conn->recv_buf[conn->read_pos++]);
    if (conn->at_end) return conn->last_char;
    long k = recv_some(conn, conn->recv_buf, sizeof conn->recv_buf);
    if (k > 0) {
        conn->read_len = static_cast<int32_t>(k);
        conn->read_pos = 1;
        return conn->last_char = static_cast<unsigned char>(conn->recv_buf[0]);
    }
    conn->at_end = 1;
    conn->read_pos = conn->read_len = 0;
    conn->last_char = k == 0 ? END_CLOSED : k == RECV_BREAK ? END_BREAK : k == RECV_TIMEOUT ? END_TIMEOUT : END_ERROR;
    return conn->last_char;
}

// The next reply line into line_buf, its end as one LF; an outcome code.
int read_line(http_conn *conn)
{
    char *buf = http_module.line_buf;
    int n = 0;
    for (;;) {
        int c = getc_net(conn);
        if (c >= END_CLOSED) {
            buf[n] = '\0';
            return sticky(c == END_CLOSED ? NET_CLOSED : c == END_BREAK ? NET_BREAK : c == END_TIMEOUT ? NET_TIMEOUT : NET_RECV);
        }
        if (c == '\r') {
            int d = getc_net(conn);
            if (d != '\n' && d < END_CLOSED) --conn->read_pos;  // left for the next line
            c = '\n';
        }
        if (n >= HTTP_LINE_MAX) {
            buf[n] = '\0';
            return sticky(NET_LINE_LONG);
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n') {
            buf[n] = '\0';
            return 0;
        }
    }
}

// The status of a status line: -1 when there is no code token, -2 for an
// empty token, else the code.
int status_code(const char *line)
{
    const char *blank = std::strchr(line, ' ');
    if (!blank) return -1;
    const char *p = blank + 1;
    if (*p == ' ') return -2;
    int n = 0, code = 0;
    for (; std::isdigit(static_cast<unsigned char>(p[n])); ++n)
        if (n < 5) code = code * 10 + (p[n] - '0');
    if (n == 0) {
        if (*p == '\r' || *p == '\n' || *p == '\0') return -2;
        return -1;
    }
    // A code followed by its reason or by the line end; more than four
    // digits, or digits running into other characters, are no code.
    const char after = p[n];
    if (n > 4 || (after != ' ' && after != '\r' && after != '\n' && after != '\0')) return -1;
    return code;
}

}  // namespace

int64_t http_content_length_value(const char *text)
{
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*text))) return -1;
    int64_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        int d = *text - '0';
        if (v > (INT64_MAX - d) / 10) return -2;
        v = v * 10 + d;
    }
    return negative ? 0 : v;
}

int http_status_outcome(int code)
{
    if (code == -1) return 0;
    if (code == -2 || code < 100) return NET_BAD_STATUS;
    if (code >= 200 && code <= 299) return 0;
    if (code == 301 || code == 302) return code;
    if (code >= 500 && code <= 599) return NET_SERVER_ERROR;
    if (code == 401) return NET_UNAUTHORIZED;
    if (code == 404) return NET_NOT_FOUND;
    if (code >= 400 && code <= 499) return NET_CLIENT_ERROR;
    return NET_HTTP_OTHER + code;
}

namespace {

void lower(char *s)
{
    for (; *s; ++s) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

std::string header_value(const char *line, size_t skip)
{
    std::string v = line + skip;
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n')) v.pop_back();
    return v;
}

// Status line and headers. A redirect returns at its location; the
// header-only form (body not set) also stores every content length. *length is the announced length (-1 when absent).
int read_head(http_conn *conn, bool body, int64_t *length)
{
    *length = -1;
    if (int rc = read_line(conn)) {
        trace("readline returned " + std::to_string(rc));
        return rc;
    }
    trace(std::string("received: ") + http_module.line_buf);
    // A reply that does not begin as HTTP does (another protocol on the
    // port, or a bare body) cannot be read.
    if (std::strncmp(http_module.line_buf, "HTTP/", 5) != 0) return sticky(NET_BAD_STATUS);
    int outcome = http_status_outcome(status_code(http_module.line_buf));
    if (outcome == NET_NOT_FOUND) return outcome;
    if (outcome && outcome != NET_MOVED && outcome != NET_FOUND) return sticky(outcome);
    const bool redirect = outcome != 0;
    for (;;) {
        if (interp.break_flag) return sticky(NET_BREAK);
        if (int rc = read_line(conn)) return rc;
        char *line = http_module.line_buf;
        if (line[0] == '\r' || line[0] == '\n') break;
        trace(line);
        lower(line);
        if (redirect) {
            if (std::strncmp(line, "location: ", 10) == 0) {
                http_module.location = header_value(line, 10);
                return outcome;
            }
            continue;
        }
        if (std::strncmp(line, "content-length: ", 16) == 0) {
            int64_t v = http_content_length_value(line + 16);
            if (v == -2) return sticky(NET_BAD_STATUS);
            if (v >= 0) *length = v;
            if (!body) conn->content_length = v < 0 ? 0 : v;
        }
    }
    if (redirect && body) {
        http_module.location.clear();
        return outcome;
    }
    return 0;
}

void progress(int64_t received, int64_t length)
{
    if (length <= 0) {
        disp_http_note(nullptr, 0);
        return;
    }
    if (received == 0) {
        progress_note("Percent complete: 0");
        http_module.progress_step = 0;
        return;
    }
    int step = static_cast<int>(40.0 * static_cast<double>(received) / static_cast<double>(length));
    if (step > 40) step = 40;
    while (http_module.progress_step < step) {
        int s = ++http_module.progress_step;
        std::string piece = s % 4 == 0 ? std::to_string(s / 4 * 10) : ".";
        progress_note(piece.c_str());
    }
}

int write_body(http_conn *conn, const char *data, int n)
{
    if (fd_write_all(conn->out_fd, data, n) != n) {
        http_module.disk_full = true;
        status_clear();
        return sticky(NET_DISK);
    }
    return 0;
}

// Looks up the host (or the proxy), connects and sends the request; an
// outcome code. An empty proxy host makes no connection.
int connect_request(http_conn *conn, bool use_cache)
{
    const bool proxy = http_proxy_on();
    const char *name = conn->host;
    int port = conn->port;
    if (proxy) {
        if (proxy_prefs.host.empty()) return sticky(NET_PROXY_HOST);
        name = proxy_prefs.host.c_str();
        port = proxy_prefs.port;
    }
    net_address addr;
    int rc = lookup(name, port, proxy, use_cache, &addr);
    if (rc == 0) rc = open_socket(conn, &addr, proxy);
    if (rc == 0) rc = send_request(conn);
    return rc;
}

}  // namespace

bool http_proxy_on() { return proxy_prefs.use_proxy; }

void net_error_clear() { http_module.net_error = 0; }

void host_lookup_cache_clear()
{
    http_module.cache_host.clear();
    http_module.cache_uses = 0;
}

int http_conn_init(http_conn *conn)
{
    conn->out_fd = -1;
    conn->port = 80;
    conn->socket = -1;
    conn->read_pos = conn->read_len = conn->last_char = 0;
    conn->at_end = 0;
    conn->path[0] = conn->host[0] = '\0';
    conn->content_length = 0;
    return 0;
}

int url_parse(http_conn *conn, const char *url)
{
    if (!url || std::strlen(url) < 4) return NET_PROTOCOL;
    const char *colon = std::strchr(url, ':');
    if (!colon || colon == url || std::strncmp(colon, "://", 3) != 0) return NET_PROTOCOL;
    for (const char *p = url + 1; p < colon; ++p)
        if (!std::isalpha(static_cast<unsigned char>(*p))) return NET_PROTOCOL;
    std::string scheme(url, colon);
    for (char &c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https" && scheme != "ftp") return NET_PROTOCOL;
    std::snprintf(http_module.scheme, sizeof http_module.scheme, "%s", scheme.c_str());
    const char *p = colon + 3;
    // The host ends where a port, a path, a query or a fragment begins.
    size_t hl = std::strcspn(p, ":/?#");
    if (hl > HTTP_HOST_MAX) return NET_BAD_URL;
    std::memcpy(conn->host, p, hl);
    conn->host[hl] = '\0';
    p += hl;
    if (*p == ':') {
        ++p;
        int digits = 0;
        long port = 0;
        while (std::isdigit(static_cast<unsigned char>(p[digits]))) {
            if (digits < 7) port = port * 10 + (p[digits] - '0');
            ++digits;
        }
        if (digits > 0) {
            if (digits > 6 || port > 99999) return NET_BAD_PORT;
            conn->port = static_cast<int32_t>(port);
            p += digits;
        }
    }
    if (!*p) p = "/";
    if (scheme == "http" && *p != '/') return NET_BAD_URL;
    if (std::strlen(p) > HTTP_PATH_MAX) return NET_BAD_URL;
    std::strcpy(conn->path, p);
    return 0;
}

int http_read_reply(http_conn *conn)
{
    status("receiving...");
    http_module.disk_full = false;
    int64_t length = -1;
    if (int rc = read_head(conn, true, &length)) return rc;
    if (length > 0) progress(0, length);
    int64_t received = 0;
    // What came with the headers.
    if (conn->read_pos < conn->read_len) {
        int64_t n = conn->read_len - conn->read_pos;
        if (length >= 0 && n > length) n = length;
        if (int rc = write_body(conn, conn->recv_buf + conn->read_pos, static_cast<int>(n))) return rc;
        received += n;
        conn->read_pos = conn->read_len;
        if (length > 0) progress(received, length);
    }
    long k = 1;
    if (!(length >= 0 && received >= length)) {
        char piece[HTTP_BODY_PIECE];
        for (;;) {
            size_t want = sizeof piece;
            if (length > 0 && length - received < static_cast<int64_t>(want)) want = static_cast<size_t>(length - received);
            k = recv_some(conn, piece, want);
            if (k <= 0) break;
            if (interp_poll_break(winpoll.pollrate[0])) {
                status_clear();
                return sticky(NET_BREAK);
            }
            received += k;
            if (length < 0 && received > HTTP_BODY_MAX) {
                status_clear();
                return sticky(NET_BODY_LONG);
            }
            if (length > 0) progress(received, length);
            if (int rc = write_body(conn, piece, static_cast<int>(k))) return rc;
            if (length > 0 && received >= length) break;
        }
    }
    if (k == RECV_TIMEOUT) return sticky(NET_TIMEOUT);
    if (k == RECV_BREAK) return sticky(NET_BREAK);
    if (k == RECV_ERROR) return sticky(NET_RECV);
    if (length > 0) {
        progress_note("...done");
        if (received < length) return sticky(NET_CLOSED);
    } else if (length < 0) {
        status("done");
    }
    return 0;
}

int http_read_status(http_conn *conn)
{
    int64_t length = -1;
    return read_head(conn, false, &length);
}

int http_fetch(http_conn *conn)
{
    if (http_module.net_error) return http_module.net_error;
    status("looking up host...");
    int rc = connect_request(conn, true);
    if (rc == 0) rc = http_read_reply(conn);
    status_clear();
    close_socket(conn);
    return rc;
}

int http_check(http_conn *conn)
{
    if (http_module.net_error) return http_module.net_error;
    int rc = connect_request(conn, false);
    if (rc == 0) rc = http_read_status(conn);
    status_clear();
    close_socket(conn);
    return rc;
}

void http_user_agent(char *buffer, size_t size)
{
    int major = 0, minor = 0;
    std::string arch;
    utsname u;
    if (uname(&u) == 0) {
        std::sscanf(u.release, "%d.%d", &major, &minor);
        if (std::strcmp(u.machine, "x86_64") == 0) arch = "(x86_64)";
        else if (u.machine[0] == 'i' && std::strcmp(u.machine + 2, "86") == 0) arch = "(x86)";
    }
    std::snprintf(buffer, size, "User-Agent: Korva/%s %d.%d (%s%s.%d.%d.%s) on %s %d.%d %s\r\n", edition::name, 15, 1,
                  "5", "21", 15, 1, "643", "Linux", major, minor, arch.c_str());
}

std::string base64_encode(const char *text)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text ? text : "");
    size_t n = std::strlen(reinterpret_cast<const char *>(s));
    for (size_t i = 0; i < n; i += 3) {
        unsigned v = s[i] << 16;
        if (i + 1 < n) v |= s[i + 1] << 8;
        if (i + 2 < n) v |= s[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < n ? table[(v >> 6) & 63] : '=';
        out += i + 2 < n ? table[v & 63] : '=';
    }
    return out;
}

int net_report_outcome(int code, const char *url, int quiet)
{
    if (code == 0) return 0;
    if (code < 0) return -code;
    if (code >= 5000 && code <= 5499) return code;
    if (code == NET_BODY_LONG) {
        if (!quiet)
            err_print("reply too long from server: more than " + std::to_string(HTTP_BODY_MAX) +
                      " bytes without a stated length\n");
        return 691;
    }
    struct row {
        int outcome, rc;
        const char *own;  // a message of its own, else the standard text of rc
    };
    static const row rows[] = {
        {NET_BREAK, 1, ""},          {NET_NO_HOST, 631, nullptr},  {NET_NO_SOCKET, 678, nullptr},
        {NET_CONNECT, 677, nullptr}, {NET_SEND, 676, nullptr},     {NET_CLOSED, 612, nullptr},
        {NET_RECV, 691, nullptr},    {NET_LINE_LONG, 691, "line too long from server"},
        {NET_DISK, 699, "insufficient disk space"},                {NET_BAD_STATUS, 674, nullptr},
        {NET_PROTOCOL, 671, nullptr}, {NET_BAD_PORT, 670, nullptr}, {NET_BAD_URL, 669, nullptr},
        {14, 668, nullptr},          {15, 667, nullptr},           {NET_NONBLOCK, 665, nullptr},
        {NET_PROXY_CONNECT, 663, nullptr}, {NET_PROXY_SEND, 662, nullptr},
        {NET_PROXY_HOST, 660, nullptr}, {NET_TIMEOUT, 2, nullptr},  {NET_CLIENT_ERROR, 672, nullptr},
        {NET_UNAUTHORIZED, 673, nullptr}, {NET_SERVER_ERROR, 675, nullptr},
    };
    for (const row &r : rows)
        if (r.outcome == code) {
            if (quiet) return r.rc;
            if (!r.own) return err_report(r.rc);
            if (r.own[0]) err_print(std::string(r.own) + "\n");
            return r.rc;
        }
    const bool named = url && url[0];
    if (code == NET_MOVED || code == NET_FOUND) {
        if (!quiet) {
            std::string t = named ? "file " + std::string(url) + " not found\n" : "file not found\n";
            t += "server says file ";
            t += code == NET_MOVED ? "permanently" : "temporarily";
            t += " redirected ";
            t += http_module.location.empty() ? "but did not give new location" : "to " + http_module.location;
            err_print(t + "\n");
        }
        return 601;
    }
    if (code == NET_NOT_FOUND) {
        if (!http_proxy_on()) {
            if (!quiet) file_error_msg(url, "not found");
            return 601;
        }
        if (!quiet) {
            std::string k = "{p 0 4 2}\nhost or ";
            if (named) k += "file " + kmcl_escape(url) + "\n";
            err_print_kmcl(k + "not found\n{p_end}\n");
        }
        return 661;
    }
    int status = code >= NET_HTTP_OTHER ? code - NET_HTTP_OTHER : code;
    if (!quiet) err_print("web error " + std::to_string(status) + "\n");
    return 679;
}

void http_progress(int64_t received, int64_t length)
{
    progress(received, length);
}
