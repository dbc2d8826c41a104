// The Java bridge's start-up state and the file URI of a path.
#include "kernel/java/java_bridge.h"

#include <climits>
#include <unistd.h>

#include <cstring>
#include <string>

// Holds the single java_state object the bridge shares, and turns a path into a file URI. The URI
// is built whole in a string and copied to the caller's buffer only when it fits with its NUL, so
// no cut URI is handed out.
java_state java;

int java_path_get_uri(const char *path, char *out, size_t size)
{
    if (!out || size == 0) return -1;
    out[0] = '\0';
    if (!path) return -1;
    std::string full;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return -1;
        full = cwd;
        if (full.empty() || full.back() != '/') full += '/';
    }
    full += path;
    std::string uri = "file://";
    static const char hex[] = "0123456789ABCDEF";
    // The byte must be unsigned for the table lookups: 0xC3 gives c >> 4 = 12 and c & 15 = 3,
    // written as %C3, while a negative char would index outside hex.
    for (unsigned char c : full) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    if (uri.size() + 1 > size) return -1;
    std::memcpy(out, uri.c_str(), uri.size() + 1);
    return 0;
}
