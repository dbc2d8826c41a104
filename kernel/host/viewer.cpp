// The desktop's entries to the Viewer.
#include "include/korva/host/viewer.h"

#include "kernel/winhost/viewer/view_cmd.h"
#include "kernel/winhost/viewer/viewer_windows.h"

// Forwards the desktop's calls to the kernel's Viewer, link, help and site routines, mostly
// without checks of its own. A page is created with its host pointer, takes its column width when
// generated, and is released through the matching free routine. The hook setters write to global
// tables, so a later call replaces the earlier hook and a null clears it.
void host_viewer_open_browser(const char *address) { viewer_launch_browser(address); }

void host_viewer_close_all() { viewer_close_all(); }

void host_viewer_help(const char *topic) { help_show_topic(topic); }

// ---- the Viewer windows' pages and links -------------------------------------
#include <new>

#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/interp/core/files/maker_sites.h"
#include "kernel/java/jni_register.h"
#include "kernel/kavu/compiler/kavu_cmd.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/net/net_cmd.h"
#include "kernel/winhost/viewer/viewer_pages.h"

term_viewer *host_viewer_page_new(void *host)
{
    // A refused allocation of the object gives null instead of an exception, so the caller must
    // test the result before generating a page.
    term_viewer *t = new (std::nothrow) term_viewer;
    if (t) t->host = host;
    return t;
}

void host_viewer_page_free(term_viewer *t) { delete t; }

void *host_viewer_page_host(const term_viewer *t) { return t ? t->host : nullptr; }

// Reads through t directly, so t must not be null here, unlike in host_viewer_page_host.
int host_viewer_page_columns(const term_viewer *t) { return t->columns; }

int host_viewer_generate_page(term_viewer *t, int columns, int kind, const char *text, int flag)
{
    // Stored before generation so that code reading t meanwhile, host_viewer_page_columns
    // included, sees the new width; it stays stored whatever code generation returns.
    t->columns = columns;
    return viewer_generate_page(t, kind, text, flag);
}

void host_viewer_page_hooks(kmcl_stream *(*open)(term_viewer *t, int width), void (*close)(term_viewer *t, kmcl_stream *s))
{
    viewer_gen.page_open = open;
    viewer_gen.page_close = close;
}

kmcl_stream *host_viewer_page_stream(int width, int32_t (*device)(void *data, const void *line, int32_t event),
                                     void *data)
{
    return viewer_page_stream_new(width, device, data);
}

void host_viewer_page_stream_free(kmcl_stream *s) { kmcl_stream_free(s); }

bool host_viewer_link_running() { return viewer_links.link_running; }

// A plain flag, not a nesting count: after true, true, false it reads false, so an inner link that
// clears it clears it for the outer one too.
void host_viewer_set_link_running(bool running) { viewer_links.link_running = running; }

void host_viewer_open_topic_hook(bool (*open_topic)(const char *text, int kind)) { viewer_links.open_topic = open_topic; }

void host_viewer_close_all_hook(void (*close_all)()) { viewer_windows.close_all = close_all; }

void host_viewer_java_view_hook(void (*view)(const char *text)) { jni_hook.view = view; }

int host_viewer_link_dispatch(std::string *text, bool view_default, bool all_verbs)
{
    return viewer_link_dispatch(text, view_default, all_verbs);
}

bool host_viewer_manual_target(int kind, const std::string &text, std::string *file, std::string *destination)
{
    return viewer_manual_target(kind, text, file, destination);
}

void host_viewer_open_manual(const char *file, const char *destination, int destination_kind)
{
    viewer_open_manual(file, destination, destination_kind);
}

int host_viewer_special_dialog(const char *name) { return dlg_special_dialog(name); }

bool host_viewer_kavu_prompt() { return kavu_at_prompt(); }

const char *host_viewer_site_url() { return KORVA_SITE_URL; }

void host_viewer_net_site(int number) { net_page_site_restore(number); }
