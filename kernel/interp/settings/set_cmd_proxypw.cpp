// The stored proxy password: the secrets-file form and the reader of the
// older scrambled form.
#include "kernel/interp/settings/set_cmd_proxypw.h"

#include <cstring>
#include <vector>

#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "platform/secret_store.h"

const char PROXY_PW_REFERENCE[] = "secret:httpproxypw";

namespace {

const char SECRET_NAME[] = "httpproxypw";

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // upper-case digits are not part of the form
}

}  // namespace

int proxy_pw_unscramble(const char *text, std::string &out)
{
    out.clear();
    size_t len = text ? std::strlen(text) : 0;
    if (len == 0 || len >= 173 || len % 2)
        return 1;
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < len; i += 2) {
        int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return 1;
        bytes.push_back((unsigned char)(hi * 16 + lo));
    }
    if (bytes.size() < 5)
        return 1;
    // Stored byte j is x[j] + S(j) + S(j-1) + S(j-2) + S(j-3) modulo 256,
    // S(k) being the sum of the first k unscrambled bytes.
    std::vector<unsigned char> x(bytes.size());
    unsigned s0 = 0, s1 = 0, s2 = 0, s3 = 0;  // S(j), S(j-1), S(j-2), S(j-3)
    for (size_t j = 0; j < bytes.size(); j++) {
        x[j] = (unsigned char)(bytes[j] - s0 - s1 - s2 - s3);
        s3 = s2;
        s2 = s1;
        s1 = s0;
        s0 = (s0 + x[j]) & 255;
    }
    size_t L = x[4];
    // The password field holds 79 bytes and its NUL; a longer length byte,
    // or one that reaches past the block, is not a password.
    if (L > PROXY_PW_MAX || 5 + L >= x.size() || x[5 + L] != 0)
        return 1;
    out.assign(reinterpret_cast<const char *>(x.data() + 5), L);
    return 0;
}

int proxy_pw_encode(std::string &out)
{
    const std::string &pw = proxy_prefs.password;
    if (pw.size() > PROXY_PW_MAX)
        return 1;
    if (secret_set(SECRET_NAME, pw) != 0)
        return 1;
    out = pw.empty() ? "" : PROXY_PW_REFERENCE;
    return 0;
}

int proxy_pw_decode(const char *text)
{
    proxy_prefs.password.clear();
    if (!text || !*text)
        return 1;
    std::string pw;
    if (std::strcmp(text, PROXY_PW_REFERENCE) == 0) {
        if (secret_get(SECRET_NAME, pw) != 0 || pw.size() > PROXY_PW_MAX)
            return 1;
        proxy_prefs.password = pw;
        return 0;
    }
    if (proxy_pw_unscramble(text, pw) != 0)
        return 1;
    proxy_prefs.password = pw;
    // Move the password out of the settings file at once; when the secrets
    // file cannot be written the old value stays, so the password is kept.
    if (secret_set(SECRET_NAME, pw) == 0)
        winpref_set("Network", "httpproxypw", PROXY_PW_REFERENCE);
    return 0;
}

const char *secret_mask(const char *secret) { return secret && secret[0] ? "********" : ""; }

const char *proxy_pw_mask() { return secret_mask(proxy_prefs.password.c_str()); }
