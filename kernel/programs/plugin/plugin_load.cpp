// Native plug-in loading. The library is always opened by a path that
// contains a "/" (a bare name would make the loader search the system's
// library folders), with every symbol bound at once and kept local to the
// library; a library that fails the handshake is released again.
#include "kernel/programs/plugin/plugin_load.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"
#include "kernel/programs/plugin/plugin_call.h"
#include "kernel/programs/store/program_store.h"
#include "platform/dynlib.h"

namespace {

using pginit_fn = int32_t (*)(pg_callbacks *);

// A name used as given, without a search: a URL, an absolute path, or a
// drive-letter path.
bool is_direct_name(const char *f)
{
    const char *p = f;
    while (std::isalnum((unsigned char)*p) || *p == '-')
        ++p;
    if (p != f && std::strncmp(p, "://", 3) == 0)
        return true;
    if (f[0] == '/' || f[0] == '\\')
        return true;
    return f[0] && f[1] == ':' && (f[2] == '/' || f[2] == '\\');
}

int error_msg(const char *text)
{
    interp.output_level = 3;
    return disp_text(text);
}

}  // namespace

int plugin_load(const char *name, int return_class, const char *file)
{
    // 1. The file name.
    std::string filename = file && *file ? file : std::string(name) + ".plugin";

    // 2. A program or plug-in of that name in this scope blocks it.
    int kind = 0;
    void *existing = program_find(name, interp.program_scope, 3, &kind);
    if (existing &&
        (kind == NOBJ_PLUGIN_PROGRAM ||
         std::strcmp(static_cast<program_record *>(existing)->scope, interp.program_scope) == 0)) {
        interp.output_level = 3;
        disp_kmcl_header();
        disp_text("program ");
        disp_kmcl("{bf}");
        disp_text(name);
        disp_kmcl("{sf}");
        disp_text(" already defined\n");
        return 110;
    }

    // 3. The library.
    char path[PATH_BUF_SIZE];
    bool found = false;
    if (is_direct_name(filename.c_str())) {
        if (plat_file_opens(filename.c_str())) {
            std::snprintf(path, sizeof path, "%s", filename.c_str());
            found = true;
        }
    } else {
        found = adopath_find_literal(filename.c_str(), path) || adopath_find(filename.c_str(), nullptr, 1, path);
    }
    if (!found) {
        file_error_msg(filename.c_str(), "not found");
        return 601;
    }
    // The loader's open of a FIFO would wait for a writer.
    if (file_names_irregular(path)) return file_not_regular(path);

    // 4. Load it by a path the loader does not search for.
    std::string load_path = path;
    if (load_path.find('/') == std::string::npos)
        load_path = "./" + load_path;
    void *handle = plat_dynlib_open(load_path.c_str());
    if (!handle) {
        std::string msg = "Could not load plugin: " + std::string(path) + "\n";
        error_msg(msg.c_str());
        return 9999;
    }

    // 5. and 6. The handshake.
    pginit_fn init = reinterpret_cast<pginit_fn>(plat_dynlib_symbol(handle, "pginit"));
    if (!init) {
        plat_dynlib_close(handle);
        return 9998;
    }
    const int32_t version = init(plugin_callbacks());
    const int16_t major = (int16_t)(version & 0xFFFF);
    const int16_t minor = (int16_t)((uint32_t)version >> 16);
    if (major > PLUGIN_MAX_MAJOR) {
        char msg[200];
        std::snprintf(msg, sizeof msg, "plugin interface version is %d.%d.\n", major, minor);
        error_msg(msg);
        std::snprintf(msg, sizeof msg, "This Korva only understands plugin interfaces up to %d.%d.\n",
                      PLUGIN_MAX_MAJOR, PLUGIN_MAX_MINOR);
        error_msg(msg);
        plat_dynlib_close(handle);
        return 9997;
    }

    // 7. The record.
    void *obj = nobj_alloc(name, NOBJ_PLUGIN_PROGRAM, 0, PLUGIN_RECORD_BYTES);
    if (!obj) {
        plat_dynlib_close(handle);
        return 950;
    }
    std::memset(obj, 0, PLUGIN_RECORD_BYTES);
    plugin_program *p = static_cast<plugin_program *>(obj);
    p->ado_serial = ado.file_id;
    p->loaded_at = interp.use_clock;
    p->handle = handle;
    p->major = major;
    p->minor = minor;
    p->return_class = (uint8_t)return_class;
    std::snprintf(p->file, sizeof p->file, "%s", filename.c_str());
    if (std::strcmp(name, interp.program_scope) != 0)
        std::snprintf(p->scope, sizeof p->scope, "%s", interp.program_scope);
    return 0;
}

void plugin_release(plugin_program *p)
{
    if (p && p->handle) {
        plat_dynlib_close(p->handle);
        p->handle = nullptr;
    }
}
