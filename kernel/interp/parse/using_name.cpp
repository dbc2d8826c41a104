// The using-file name of a parsed command line.
#include "kernel/interp/parse/using_name.h"

#include <cstddef>
#include <cstring>

#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Appends "." and the extension to name (a buffer of PATH_NAME_SIZE bytes)
// unless its last part has one. 0; 1 when it would not fit.
int path_add_ext(char *name, const char *extension)
{
    size_t len = std::strlen(name);
    for (size_t i = len; i-- > 0;) {
        if (name[i] == '/') break;
        if (name[i] == '.') return 0;
    }
    size_t elen = std::strlen(extension);
    if (len + 1 + elen >= PATH_NAME_SIZE) return 1;
    name[len] = '.';
    std::memcpy(name + len + 1, extension, elen + 1);
    return 0;
}

}  // namespace

int path_default_ext(syntax_ctx *ctx, const char *extension)
{
    char *name = ctx->using_name;
    // A name made absolute by an earlier call keeps the form typed then
    // (readers add the extension of the dictionary, then of the data).
    char typed[PATH_NAME_SIZE];
    const char *from = path_typed_name(ctx);
    std::memcpy(typed, from, std::strlen(from) + 1);
    ctx->using_typed[0] = '\0';
    if (name[0] == '\0') return 0;
    if (path_prefix_cwd(name) != 0) return 1;
    if (path_add_ext(name, extension) != 0) return 1;
    // The typed form is never longer than the absolute one, so it fits.
    path_add_ext(typed, extension);
    std::memcpy(ctx->using_typed, typed, std::strlen(typed) + 1);
    return 0;
}

const char *path_typed_name(const syntax_ctx *ctx)
{
    // Code that puts a name into using_name itself leaves an older typed
    // name behind: the typed name counts only while it still names the
    // same file.
    if (!ctx->using_typed[0]) return ctx->using_name;
    char abs[PATH_NAME_SIZE];
    std::memcpy(abs, ctx->using_typed, std::strlen(ctx->using_typed) + 1);
    if (path_prefix_cwd(abs) != 0 || std::strcmp(abs, ctx->using_name) != 0) return ctx->using_name;
    return ctx->using_typed;
}
