/*
 * Fetches one URL through libcurl into an open descriptor and turns the result into one of the
 * HTTP client's outcome codes. url_secure_fetch keeps a transfer on its stack and hands its
 * address to the header and body callbacks, which record in it why they stopped. After
 * curl_easy_perform those flags are read first, then libcurl's own result, then the https status.
 * Errors persist in http_module.net_error, so a call made while one is set returns it without
 * connecting.
 */
#include "kernel/programs/net/url_secure.h"

#include <curl/curl.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/programs/net/http_client.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/settings/proxy_prefs.h"

namespace {

// State shared by url_secure_fetch and its callbacks. A callback can merely stop the transfer by
// its return value, so these flags carry the reason.
struct transfer {
    CURL *curl = nullptr;
    int fd = -1;
    bool check_status = false;  // https: only a 2xx reply's body is kept
    bool status_known = false;
    // Starts true so that ftp, whose status is not checked, keeps its body.
    bool status_ok = true;
    bool write_failed = false;
    bool bad_length = false;    // a content length that does not fit 64 bits
};

// A header line: a content length too large for any file ends the
// transfer, as the plain client refuses it (the library would take the
// body up to the close).
size_t on_header(char *data, size_t size, size_t count, void *user)
{
    transfer *t = static_cast<transfer *>(user);
    const size_t n = size * count;
    static const char name[] = "content-length:";
    const size_t len = sizeof name - 1;
    // libcurl's header data has no terminating null; the length test keeps the compare inside it,
    // and the value is copied to a string before parsing.
    if (n > len && strncasecmp(data, name, len) == 0) {
        std::string value(data + len, n - len);
        if (http_content_length_value(value.c_str()) == -2) {
            t->bad_length = true;
            // A count other than n makes libcurl stop with CURLE_WRITE_ERROR.
            return 0;
        }
    }
    return n;
}

size_t on_body(char *data, size_t size, size_t count, void *user)
{
    transfer *t = static_cast<transfer *>(user);
    size_t n = size * count;
    // The status is asked for once, at the first piece of the body, when the headers are already
    // in.
    if (t->check_status && !t->status_known) {
        long code = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
        t->status_known = true;
        t->status_ok = code >= 200 && code <= 299;
    }
    // Claiming the bytes as taken lets the transfer finish, so a 404 page is dropped and the
    // status still decides the outcome, not a write error.
    if (!t->status_ok || t->fd < 0) return n;
    if (fd_write_all(t->fd, data, static_cast<int>(n)) != static_cast<int>(n)) {
        t->write_failed = true;
        return 0;
    }
    return n;
}

int on_progress(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    win_pump_pending(0);
    // Nonzero makes libcurl return CURLE_ABORTED_BY_CALLBACK, which becomes NET_BREAK.
    return interp.break_flag ? 1 : 0;
}

int outcome_of(CURLcode rc, bool proxy)
{
    switch (rc) {
    case CURLE_OK: return 0;
    case CURLE_UNSUPPORTED_PROTOCOL: return NET_PROTOCOL;
    case CURLE_URL_MALFORMAT: return NET_BAD_URL;
    case CURLE_COULDNT_RESOLVE_PROXY: return NET_PROXY_HOST;
    case CURLE_COULDNT_RESOLVE_HOST: return NET_NO_HOST;
    // With a proxy in use the connection goes to the proxy, so the failure is reported as the
    // proxy's.
    case CURLE_COULDNT_CONNECT: return proxy ? NET_PROXY_CONNECT : NET_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return NET_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK: return NET_BREAK;
    case CURLE_WRITE_ERROR: return NET_DISK;
    case CURLE_SEND_ERROR: return proxy ? NET_PROXY_SEND : NET_SEND;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING: return NET_CLOSED;
    case CURLE_FAILED_INIT: return NET_NO_SOCKET;
    // A peer that cannot be verified is a connection that failed.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED: return NET_CONNECT;
    case CURLE_REMOTE_FILE_NOT_FOUND: return NET_NOT_FOUND;
    case CURLE_LOGIN_DENIED: return NET_UNAUTHORIZED;
    case CURLE_REMOTE_ACCESS_DENIED: return NET_CLIENT_ERROR;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT: return NET_BAD_STATUS;
    default: return NET_RECV;
    }
}

bool curl_ready()
{
    // The static runs the global set-up once, at the first call; a failure is remembered and later
    // calls fail too.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

}  // namespace

int url_secure_fetch(const char *url, int fd, bool header_only, int64_t *length)
{
    // Set before the first return, so the caller reads -1 after any failure.
    if (length) *length = -1;
    if (http_module.net_error) return http_module.net_error;
    const bool proxy = http_proxy_on();
    if (proxy && proxy_prefs.host.empty()) return http_module.net_error = NET_PROXY_HOST;
    if (!curl_ready()) return http_module.net_error = NET_NO_SOCKET;
    transfer t;
    t.curl = curl_easy_init();
    if (!t.curl) return http_module.net_error = NET_NO_SOCKET;
    t.fd = fd;
    // The scheme is taken from http_module, not from url, so the caller must have set it for this
    // url.
    t.check_status = std::strncmp(http_module.scheme, "https", 5) == 0;
    CURL *c = t.curl;
    char agent[512];
    http_user_agent(agent, sizeof agent);
    // libcurl adds the header name and the line end itself, so both are taken off here.
    std::string ua = agent + 12;  // without "User-Agent: "
    while (!ua.empty() && (ua.back() == '\n' || ua.back() == '\r')) ua.pop_back();
    curl_easy_setopt(c, CURLOPT_URL, url);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,ftp");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char *ca = std::getenv("KORVA_CA_FILE"); ca && ca[0]) curl_easy_setopt(c, CURLOPT_CAINFO, ca);
    curl_easy_setopt(c, CURLOPT_USERAGENT, ua.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(perm_settings.timeout1));
    // Less than 1 byte a second for timeout2 seconds ends the transfer as NET_TIMEOUT; a slow
    // download that keeps moving is not cut off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(perm_settings.timeout2));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // libcurl leaves on_progress uncalled unless this is 0, and Break would then go unnoticed.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    if (header_only) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // Only the proxy settings choose a proxy, never the environment.
    if (proxy) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxy_prefs.host.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(proxy_prefs.port));
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        if (proxy_prefs.use_auth) {
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxy_prefs.user.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxy_prefs.password.c_str());
        }
    } else {
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    }
    CURLcode rc = curl_easy_perform(c);
    // The flags go first: a refused length also arrives as CURLE_WRITE_ERROR, which outcome_of
    // alone would report as NET_DISK.
    int outcome = t.bad_length ? NET_BAD_STATUS : t.write_failed ? NET_DISK : outcome_of(rc, proxy);
    // libcurl returns CURLE_OK for a 404 or a redirect as well, so the https status is judged
    // here.
    if (outcome == 0 && t.check_status) {
        long code = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        outcome = http_status_outcome(static_cast<int>(code));
        if (outcome == NET_MOVED || outcome == NET_FOUND) {
            char *to = nullptr;
            // The address belongs to the handle, so it is read before curl_easy_cleanup.
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &to);
            http_module.location = to ? to : "";
        }
    }
    if (outcome == 0 && length) {
        curl_off_t n = -1;
        if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &n) == CURLE_OK && n >= 0) *length = n;
    }
    curl_easy_cleanup(c);
    // NET_NOT_FOUND is returned but not stored, so a missing file does not block the next fetch;
    // an error already stored is kept.
    if (outcome && outcome != NET_NOT_FOUND && !http_module.net_error) http_module.net_error = outcome;
    return outcome;
}
