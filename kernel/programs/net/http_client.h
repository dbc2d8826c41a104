// The kernel's own HTTP/1.0 client: one request at a time on the kernel
// thread over one non-blocking socket, the reply's body written straight
// into a descriptor the caller opened. Every wait polls, so Break ends a
// request and the time limits timeout1 (connection) and timeout2 (no
// progress) are measured on the monotonic clock. It also splits URLs for
// the secure route (https and ftp, url_secure.h), builds the User-Agent
// line both routes send, and turns every outcome into a return code with
// its message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net.h"

constexpr int HTTP_PATH_MAX = 2047;   // characters of a URL's path
constexpr int HTTP_HOST_MAX = 5286;   // characters of a URL's host
constexpr int HTTP_LINE_MAX = 2046;   // characters of a reply line
constexpr int HTTP_RECV_SIZE = 1024;  // receive buffer of the character reader
constexpr int HTTP_BODY_PIECE = 2048; // bytes received at a time for the body
// The longest body read from a reply that does not state its length: a
// server that sends more (an endless stream) ends the download with
// NET_BODY_LONG rather than filling the disk.
constexpr int64_t HTTP_BODY_MAX = int64_t(1) << 30;

// The connection record, reset at the start of every request.
struct http_conn {
    int32_t out_fd = -1;       // receives the body (the caller opens and closes it)
    int32_t port = 80;
    int32_t socket = -1;       // -1 when none is open (0 is a valid descriptor here)
    int32_t read_pos = 0;      // index of the next byte in recv_buf
    int32_t read_len = 0;      // bytes in recv_buf
    int32_t last_char = 0;     // last character or end code the reader delivered
    uint8_t at_end = 0;        // the socket reported end, error, Break or time-out
    char path[HTTP_PATH_MAX + 1] = {};   // begins with "/" (for https and ftp the rest of the URL)
    char host[HTTP_HOST_MAX + 1] = {};
    char recv_buf[HTTP_RECV_SIZE] = {};
    int64_t content_length = 0;  // last "content-length: " of the header-only reader
};

// Outcome codes of a request (0 success). Replies with a status the
// client does not name come back as NET_HTTP_OTHER + the status.
enum : int {
    NET_BREAK = 1,
    NET_NO_HOST = 2,
    NET_NO_SOCKET = 3,
    NET_CONNECT = 4,
    NET_SEND = 5,
    NET_CLOSED = 6,
    NET_RECV = 7,
    NET_LINE_LONG = 8,
    NET_DISK = 9,
    NET_BAD_STATUS = 10,
    NET_PROTOCOL = 11,
    NET_BAD_PORT = 12,
    NET_BAD_URL = 13,
    NET_NONBLOCK = 16,
    NET_PROXY_CONNECT = 18,
    NET_PROXY_SEND = 19,
    NET_PROXY_HOST = 20,
    NET_TIMEOUT = 21,
    NET_BODY_LONG = 22,
    NET_MOVED = 301,
    NET_FOUND = 302,
    NET_CLIENT_ERROR = 400,
    NET_UNAUTHORIZED = 401,
    NET_NOT_FOUND = 404,
    NET_SERVER_ERROR = 500,
    NET_HTTP_OTHER = 10000,
};

// Module state beside the record.
struct http_state {
    char scheme[8] = {};        // "http", "https" or "ftp" of the last URL parsed
    int net_error = 0;          // sticky outcome: the first failure of a request wins
    char line_buf[HTTP_LINE_MAX + 1] = {};
    std::string location;       // value of the last "location: " header
    std::string cache_host;     // the last host looked up
    net_address cache_addr;
    int cache_uses = 0;         // times the cached address was reused
    int progress_step = 0;      // last progress step shown, 0 to 40
    bool disk_full = false;     // a write of the body fell short
};

extern http_conn http_connection;
extern http_state http_module;

// Resets the record: no descriptor, port 80, no socket, empty texts. 0.
int http_conn_init(http_conn *conn);
// Splits a URL into scheme (http_module.scheme), host, port and path. 0, or
// NET_PROTOCOL, NET_BAD_PORT or NET_BAD_URL.
int url_parse(http_conn *conn, const char *url);
// GET of the parsed URL into conn->out_fd; an outcome code.
int http_fetch(http_conn *conn);
// The header-only request of url_check: lookup (without the cache),
// connection, request and status with headers; the announced length is
// left in conn->content_length. An outcome code.
int http_check(http_conn *conn);
// Reads a reply from conn->socket (already connected): the status line,
// the headers and the body into conn->out_fd. An outcome code.
int http_read_reply(http_conn *conn);
// Reads only the status line and headers from conn->socket: every
// content length goes to conn->content_length. A redirect that names its
// new location gives its code (NET_MOVED, NET_FOUND), as in the full
// reply; one without a location reads on to 0. An outcome code.
int http_read_status(http_conn *conn);
// The outcome of a reply's status: 0 to go on (2xx, or -1 for a status
// line without a code token), NET_MOVED or NET_FOUND for a redirect, else
// the failure (-2, an empty token, and codes below 100 are NET_BAD_STATUS).
int http_status_outcome(int code);
// The value of a content-length header (the text after the colon): 0 or
// more (a negative value counts as 0), -1 when it holds no number, -2 when
// it does not fit 64 bits.
int64_t http_content_length_value(const char *text);
// The User-Agent line, CR LF included, into buffer.
void http_user_agent(char *buffer, size_t size);
// The download progress in the status note: "Percent complete: 0" at the
// start, then a dot per 2.5 percent and the tens; a length of 0 or less
// shows the current folder.
void http_progress(int64_t received, int64_t length);
// Standard Base64 (with "=" padding) of a NUL-terminated text.
std::string base64_encode(const char *text);
// The return code of an outcome, its message printed unless quiet.
int net_report_outcome(int code, const char *url, int quiet);
// Forgets the remembered host lookup, so the next request looks it up.
void host_lookup_cache_clear();
// Clears the sticky outcome before a new request.
void net_error_clear();
// True when a proxy is in use for the next request.
bool http_proxy_on();
