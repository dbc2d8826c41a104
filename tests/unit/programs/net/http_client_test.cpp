/*
 * Checks how a URL is taken apart, how a server's reply becomes an outcome code, and how that code
 * becomes a message and a return code. Replies are fed through a local socket pair, so the reply
 * tests need no server; the host cache test makes real connection attempts to the loopback
 * address. Parser, reader and reporter share the global http_module, which holds the scheme, the
 * redirect location and the cache count. Its values outlive a single call, so tests clear the
 * parts they depend on. Printed text is caught between kmcl_capture_begin and kmcl_capture_end.
 */
#include "kernel/programs/net/http_client.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "tests/unit/programs/fs_fixture.h"

namespace {

// Joins with a bar so that one string comparison covers both text and line breaks. The bar is
// added only once something has been collected, so {"a", "", "b"} gives "a||b" while empty lines
// at the start leave no trace.
std::string joined_lines(const std::vector<std::string> &lines)
{
    std::string all;
    for (auto &l : lines) all += (all.empty() ? "" : "|") + l;
    return all;
}

TEST(HttpClient, UrlParts)
{
    struct {
        const char *url;
        int rc;
        const char *scheme, *host;
        int port;
        const char *path;
    } rows[] = {
        {"http://host", 0, "http", "host", 80, "/"},
        {"http://host:", 0, "http", "host", 80, "/"},
        {"HTTP://Host:8080/a/b?c=1", 0, "http", "Host", 8080, "/a/b?c=1"},
        {"http://hostpath", 0, "http", "hostpath", 80, "/"},
        {"ftp://host", 0, "ftp", "host", 80, "/"},
        {"https://host?x", 0, "https", "host", 80, "?x"},
        {"http://host:99999/x", 0, "http", "host", 99999, "/x"},
        {"http://host:100000/x", NET_BAD_PORT, "", "", 0, ""},
        {"http://host:1234567890123/x", NET_BAD_PORT, "", "", 0, ""},
        // The host ends at a query or a fragment too.
        {"http://host?x", NET_BAD_URL, "", "", 0, ""},
        {"http://host#frag", NET_BAD_URL, "", "", 0, ""},
        {"http://host:abc/", NET_BAD_URL, "", "", 0, ""},
        {"gopher://x", NET_PROTOCOL, "", "", 0, ""},
        {"x:/", NET_PROTOCOL, "", "", 0, ""},
        {"1ttp://x", NET_PROTOCOL, "", "", 0, ""},
        {"ht1p://x", NET_PROTOCOL, "", "", 0, ""},
        {"http:/x", NET_PROTOCOL, "", "", 0, ""},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.url);
        http_conn c;
        http_conn_init(&c);
        ASSERT_EQ(url_parse(&c, r.url), r.rc);
        // After a refused URL the fields are not compared, so the empty strings and zero ports in
        // those rows are fillers and promise nothing about what url_parse leaves behind.
        if (r.rc) continue;
        // The scheme is read from the shared module and not from the connection, so it describes
        // the URL parsed last.
        EXPECT_STREQ(http_module.scheme, r.scheme);
        EXPECT_STREQ(c.host, r.host);
        EXPECT_EQ(c.port, r.port);
        EXPECT_STREQ(c.path, r.path);
    }
}

TEST(HttpClient, HostAndPathPastTheirFieldsAreInvalid)
{
    http_conn c;
    // Both strings are sized to the exact limit. The host may have HTTP_HOST_MAX characters; the
    // path is one shorter because its leading slash counts too, so "/" plus HTTP_PATH_MAX - 1
    // letters just fits. One more letter in either makes the URL invalid instead of being cut off.
    std::string host(HTTP_HOST_MAX, 'h'), path(HTTP_PATH_MAX - 1, 'p');
    EXPECT_EQ(url_parse(&c, ("http://" + host + "/").c_str()), 0);
    EXPECT_EQ(url_parse(&c, ("http://" + host + "h/").c_str()), NET_BAD_URL);
    EXPECT_EQ(url_parse(&c, ("http://h/" + path).c_str()), 0);
    EXPECT_EQ(url_parse(&c, ("http://h/" + path + "p").c_str()), NET_BAD_URL);
}

TEST(HttpClient, StatusOutcomes)
{
    // 401 and 404 have outcomes of their own, and the other 4xx codes here share NET_CLIENT_ERROR.
    // Codes without a name are carried as an offset, so 304 becomes NET_HTTP_OTHER + 304 and the
    // number can be recovered for the message. A code of two digits, such as 12, is a bad status
    // and not an offset.
    struct {
        int code, outcome;
    } rows[] = {
        {-1, 0},  // no code token: the reply is taken
        {-2, NET_BAD_STATUS}, {200, 0}, {204, 0}, {299, 0}, {12, NET_BAD_STATUS},
        {301, NET_MOVED}, {302, NET_FOUND}, {304, NET_HTTP_OTHER + 304}, {307, NET_HTTP_OTHER + 307},
        {308, NET_HTTP_OTHER + 308}, {100, NET_HTTP_OTHER + 100}, {401, NET_UNAUTHORIZED},
        {403, NET_CLIENT_ERROR}, {404, NET_NOT_FOUND}, {418, NET_CLIENT_ERROR}, {500, NET_SERVER_ERROR},
        {599, NET_SERVER_ERROR}, {600, NET_HTTP_OTHER + 600},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(http_status_outcome(r.code), r.outcome);
    }
}

TEST(HttpClient, Base64)
{
    // The inputs cover the three padding cases: three bytes fill four characters exactly, one byte
    // leaves "==" and two bytes leave "=". Empty input gives empty output without padding.
    EXPECT_EQ(base64_encode("u:p"), "dTpw");
    EXPECT_EQ(base64_encode(""), "");
    EXPECT_EQ(base64_encode("a"), "YQ==");
    EXPECT_EQ(base64_encode("ab"), "YWI=");
    EXPECT_EQ(base64_encode("user:secret"), "dXNlcjpzZWNyZXQ=");
}

TEST(HttpClient, UserAgentLine)
{
    char ua[512];
    http_user_agent(ua, sizeof ua);
    std::string s = ua;
    // With a start position of 0, rfind can match only at index 0, which makes this a prefix test.
    EXPECT_EQ(s.rfind("User-Agent: Korva/V", 0), 0u);
    EXPECT_NE(s.find(" 15.1 (521.15.1.643) on Linux "), std::string::npos);
    // The line brings its own CRLF, so code that places it in a request must not add another.
    EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
}

// The reply reader over one end of a socket pair, the reply written into
// the other end beforehand.
struct reply_run {
    int outcome = 0;
    std::string body;
};

// The complete reply is written and the writing end closed before reading starts, so the reader
// meets the bytes and then the end of the stream, all in one thread. This works only while a reply
// fits in the socket buffer; a much larger one would block in write. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value.
reply_run read_reply(const std::string &reply, const std::string &dir)
{
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    EXPECT_EQ(write(sv[1], reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    close(sv[1]);
    plat_net_nonblocking(sv[0]);
    const std::string out = dir + "/body";
    http_conn c;
    http_conn_init(&c);
    c.socket = sv[0];
    // O_TRUNC matters because the rows of a test share one folder and so one body file; without it
    // a short body would keep the tail of the longer one before it.
    c.out_fd = open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    net_error_clear();
    reply_run r;
    r.outcome = http_read_reply(&c);
    close(c.out_fd);
    close(sv[0]);
    plat_read_file(out, r.body);
    return r;
}

using HttpReply = temp_tree;

TEST_F(HttpReply, RepliesAndTheirOutcomes)
{
    // Content-Length decides how much is kept: 3 with "abcdef" stores "abc", and without the
    // header the body runs to the close. If the stream ends early the outcome is NET_CLOSED, but
    // the bytes received stay in the file. A length too large for 64 bits is a bad status. Bodies
    // of replies with an error or redirect status are not stored.
    struct {
        const char *reply;
        int outcome;
        const char *body;
    } rows[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", 0, "hello"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", 0, "abc"},
        {"HTTP/1.0 200 OK\r\n\r\nuntil the close", 0, "until the close"},
        {"HTTP/1.0 200 OK\nContent-Length: 2\n\nok", 0, "ok"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", 0, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nabc", NET_CLOSED, "abc"},
        {"HTTP/1.0 200 OK\r\ncontent-LENGTH: 99999999999999999999\r\n\r\nx", NET_BAD_STATUS, ""},
        {"HTTP/1.0 20000 OK\r\n\r\nfive", 0, "five"},
        {"HTTP/1.0  200 OK\r\n\r\nx", NET_BAD_STATUS, ""},
        {"HTTP/1.0 404\r\n\r\nx", NET_NOT_FOUND, ""},
        {"HTTP/1.0 304 Not Modified\r\n\r\nx", NET_HTTP_OTHER + 304, ""},
        {"HTTP/1.0 302 Found\r\nLocation: http://x/y\r\n\r\n", NET_FOUND, ""},
        {"HTTP/1.0 200 OK\r\n", NET_CLOSED, ""},
        {"", NET_CLOSED, ""},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.reply);
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        reply_run got = read_reply(r.reply, root);
        kmcl_capture_end(&cap);
        EXPECT_EQ(got.outcome, r.outcome);
        EXPECT_EQ(got.body, r.body);
    }
    // The rows after the 302 bring no Location header, and the value from the 302 is still there:
    // a reply without that header does not clear it.
    EXPECT_EQ(http_module.location, "http://x/y");
}

// The header-only reader of a source check: a redirect that names its
// location is the redirect, as when the file itself is fetched, so a
// moved source is never taken for one that exists.
TEST_F(HttpReply, HeaderOnlyReader)
{
    // A redirect counts only with a Location header; a bare 302 gives 0. The length is reported
    // for a successful reply alone, so the 302 that announces 3 bytes still yields 0.
    struct {
        const char *reply;
        int outcome;
        int64_t length;
        const char *location;
    } rows[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\nbody", 0, 7, ""},
        {"HTTP/1.0 200 OK\r\n\r\n", 0, 0, ""},
        {"HTTP/1.0 301 Moved\r\nLocation: http://x/new\r\n\r\n", NET_MOVED, 0, "http://x/new"},
        {"HTTP/1.0 302 Found\r\nContent-Length: 3\r\nLocation: http://x/tmp\r\n\r\n", NET_FOUND, 0, "http://x/tmp"},
        {"HTTP/1.0 302 Found\r\n\r\n", 0, 0, ""},
        {"HTTP/1.0 404 Not Found\r\n\r\n", NET_NOT_FOUND, 0, ""},
        {"HTTP/1.0 500 Oops\r\n\r\n", NET_SERVER_ERROR, 0, ""},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.reply);
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        const size_t n = std::strlen(r.reply);
        ASSERT_EQ(::write(sv[1], r.reply, n), static_cast<ssize_t>(n));
        close(sv[1]);
        plat_net_nonblocking(sv[0]);
        http_conn c;
        http_conn_init(&c);
        c.socket = sv[0];
        net_error_clear();
        // The location is shared between rows, so without this the bare 302 would be compared with
        // the address of the redirect before it.
        http_module.location.clear();
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        EXPECT_EQ(http_read_status(&c), r.outcome);
        kmcl_capture_end(&cap);
        EXPECT_EQ(c.content_length, r.length);
        EXPECT_EQ(http_module.location, r.location);
        close(sv[0]);
    }
}

TEST_F(HttpReply, LongStatusLine)
{
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    // The status code 200 stands well within the first bytes, yet the overlong line decides the
    // outcome.
    EXPECT_EQ(read_reply("HTTP/1.0 200 " + std::string(3000, 'x') + "\r\n\r\n", root).outcome, NET_LINE_LONG);
    kmcl_capture_end(&cap);
}

// What net_report_outcome prints and returns.
std::pair<int, std::string> reported(int outcome, const char *url, bool proxy)
{
    // The proxy setting is global, so it is put back before returning; otherwise a row run with a
    // proxy would change the wording in later tests.
    bool saved = proxy_prefs.use_proxy;
    proxy_prefs.use_proxy = proxy;
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    int rc = net_report_outcome(outcome, url, 0);
    std::string text = joined_lines(kmcl_capture_end(&cap));
    proxy_prefs.use_proxy = saved;
    return {rc, text};
}

TEST(HttpClient, OutcomeCodesAndMessages)
{
    // A negative outcome is a return code with its sign turned, passed on silently: -602 gives 602
    // and no text. NET_NOT_FOUND depends on the proxy setting, 601 without and 661 with one,
    // because behind a proxy a missing host cannot be told from a missing file.
    struct {
        int outcome;
        bool proxy;
        int rc;
        const char *text;
    } rows[] = {
        {0, false, 0, ""},
        {-602, false, 602, ""},
        {NET_BREAK, false, 1, ""},
        {NET_NO_HOST, false, 631, "host not found"},
        {NET_CONNECT, false, 677, "remote connection failed -- see help r(677) for troubleshooting"},
        {NET_CLOSED, false, 612, "unexpected end of file"},
        {NET_RECV, false, 691, "I/O error"},
        {NET_LINE_LONG, false, 691, "line too long from server"},
        {NET_DISK, false, 699, "insufficient disk space"},
        {NET_BAD_STATUS, false, 674, "unexpected response from server"},
        {NET_PROTOCOL, false, 671, "unknown network protocol"},
        {NET_BAD_PORT, false, 670, "invalid network port number"},
        {NET_BAD_URL, false, 669, "invalid URL"},
        {NET_PROXY_HOST, true, 660, "proxy host not found"},
        {NET_TIMEOUT, false, 2, "connection timed out -- see help r(2) for troubleshooting"},
        {NET_CLIENT_ERROR, false, 672, "server refused to send file"},
        {NET_UNAUTHORIZED, false, 673, "authorization required by server"},
        {NET_SERVER_ERROR, false, 675, "server reported server error"},
        {NET_NOT_FOUND, false, 601, "file http://h/x not found"},
        {NET_NOT_FOUND, true, 661, "host or file http://h/x not found"},
        {NET_HTTP_OTHER + 304, false, 679, "web error 304"},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.outcome);
        auto got = reported(r.outcome, "http://h/x", r.proxy);
        EXPECT_EQ(got.first, r.rc);
        EXPECT_EQ(got.second, r.text);
    }
    // A redirect prints two lines, the usual not-found message and then the new address, which
    // comes from the shared location and not from an argument.
    http_module.location = "http://new/place";
    EXPECT_EQ(reported(NET_MOVED, "http://h/x", false),
              std::make_pair(601, std::string("file http://h/x not found|server says file permanently redirected to "
                                              "http://new/place")));
    http_module.location.clear();
    // A null URL is allowed and drops the name from the message. With the location empty, the
    // second line says that none was given.
    EXPECT_EQ(reported(NET_FOUND, nullptr, false),
              std::make_pair(601, std::string("file not found|server says file temporarily redirected but did not "
                                              "give new location")));
}

TEST(HttpClient, HostCacheServesTwentyOneReuses)
{
    // The cache is shared by the whole test program, so an entry left by an earlier test would
    // shift the count.
    host_lookup_cache_clear();
    http_conn c;
    http_conn_init(&c);
    url_parse(&c, "http://127.0.0.1:1/x");
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    // Each request looks the name up or reuses it, then finds the port closed.
    for (int i = 0; i < 23; ++i) {
        net_error_clear();
        EXPECT_EQ(http_fetch(&c), NET_CONNECT);
        // Request 1 looks the host up and leaves the count at 0, requests 2 to 22 reuse it and
        // count 1 to 21, and request 23 looks it up again and starts from 0. The loop has 23
        // rounds to show that renewal.
        int expected = i == 0 ? 0 : i <= 21 ? i : 0;
        EXPECT_EQ(http_module.cache_uses, expected) << "request " << i + 1;
    }
    kmcl_capture_end(&cap);
    host_lookup_cache_clear();
    EXPECT_TRUE(http_module.cache_host.empty());
}

}  // namespace
