// The Viewer's pages and the links they open.
#pragma once

// Opens an address in the web browser; an address that begins with "-" is
// refused.
void host_viewer_open_browser(const char *address);
// Closes every Viewer.
void host_viewer_close_all();
// Shows a help topic in the Viewer, as help does.
void host_viewer_help(const char *topic);

// ---- the Viewer windows' pages and links -------------------------------------
#include <cstdint>
#include <string>

// The page device of a Viewer window (opaque): the page generator writes a
// page through it, and the page streams it opens reach the window's
// record (its host).
struct term_viewer;
struct kmcl_stream;
// A page device whose host is the given record (null without memory), and
// freed (null is ignored); its host.
term_viewer *host_viewer_page_new(void *host);
void host_viewer_page_free(term_viewer *t);
void *host_viewer_page_host(const term_viewer *t);
// The columns the last page was made for (0 before the first).
int host_viewer_page_columns(const term_viewer *t);
// Makes a page of the link kind from the link text for a window of that
// many columns: 1 or more when a page was made (for net pages the site
// number), 0 when nothing was found, -601 without the keyword file.
int host_viewer_generate_page(term_viewer *t, int columns, int kind, const char *text, int flag);
// The hooks through which the page generator opens and closes the page
// stream of a Viewer window (installed once).
void host_viewer_page_hooks(kmcl_stream *(*open)(term_viewer *t, int width), void (*close)(term_viewer *t, kmcl_stream *s));
// A page stream at that width whose lines go to the device (device data:
// data), underlined where asked, never paused; null without memory. Freed
// with host_viewer_page_stream_free.
kmcl_stream *host_viewer_page_stream(int width, int32_t (*device)(void *data, const void *line, int32_t event),
                                     void *data);
void host_viewer_page_stream_free(kmcl_stream *s);
// A link is being followed (the Viewers start no other meanwhile), and set.
bool host_viewer_link_running();
void host_viewer_set_link_running(bool running);
// The hooks of the desktop's Viewers: a link followed in the active Viewer
// (true when a page was shown), every Viewer closed, a text the Java
// toolkit views.
void host_viewer_open_topic_hook(bool (*open_topic)(const char *text, int kind));
void host_viewer_close_all_hook(void (*close_all)());
void host_viewer_java_view_hook(void (*view)(const char *text));
// The kind of a typed link text, the text rewritten to its argument
// (view_default: view an unknown verb as a file; all_verbs: every link
// verb of the Viewer).
int host_viewer_link_dispatch(std::string *text, bool view_default, bool all_verbs);
// The file and destination of a manual link (kind 28 or 29): false for a
// name that is no manual. Opens a PDF manual at a page (kind 1) or a named
// destination (kind 2).
bool host_viewer_manual_target(int kind, const std::string &text, std::string *file, std::string *destination);
void host_viewer_open_manual(const char *file, const char *destination, int destination_kind);
// 0 when name is one of the special dialogs and was opened, 1 when not.
int host_viewer_special_dialog(const char *name);
// The session reads Kavu statements at its prompt.
bool host_viewer_kavu_prompt();
// The address of the program's web site.
const char *host_viewer_site_url();
// A net page shown again hands back its site number (1 none, n the site
// n - 2 of the net layer's list), which becomes the current download site.
void host_viewer_net_site(int number);
