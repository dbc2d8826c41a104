// State the package commands (net, ado, news and the web search) share for
// the whole run: the current download site, the two destination folders,
// the flag that tells a package command is running and the history of the
// sites of recent net pages; and the output helpers of their pages.
#pragma once
#include <cstdint>
#include <string>

constexpr int NET_SITE_MAX = 5286;   // characters of a site or folder
constexpr int NET_HISTORY = 20;

struct net_state {
    std::string site;          // the current site
    bool site_loaded = false;  // net_toc belongs to the current site
    std::string ado_dir;       // destination of installable files
    bool ado_dir_set = false;
    std::string other_dir;     // destination of ancillary files; empty: the current folder
    bool other_dir_set = false;
    bool inside = false;       // net, news or ado runs, or one of their pages is made
    std::string history[NET_HISTORY];
    int history_index = -1;
    bool news_page = false;    // the page being made is the news page (no back line)
};
extern net_state netst;

// Output goes to a Viewer page rather than the Results (the current stream
// is not the Results stream).
bool page_mode();

// While alive, the korva and kavucmd link directives of the current stream
// make the remote link kinds (22 and 24), so that commands in text that
// came from the network are not run as ordinary links.
struct remote_links {
    uint8_t saved_korva = 0, saved_kavucmd = 0;
    bool active = false;
    remote_links();
    ~remote_links();
    remote_links(const remote_links &) = delete;
    remote_links &operator=(const remote_links &) = delete;
};

// Writes KMCL through the line-end normalising writer of the current
// stream (text from files and the network).
void net_write_lines(uint8_t *cr_state, const char *bytes, int count);

// The run of a package command or page: the inside-net flag raised (and,
// with text_level, the output level set to text) and every temporary file
// made meanwhile deleted at the end.
struct net_scope {
    bool saved_inside;
    int32_t temp_level;
    explicit net_scope(bool text_level);
    ~net_scope();
    net_scope(const net_scope &) = delete;
    net_scope &operator=(const net_scope &) = delete;
};

// Points interp.parse at a Viewer page's text (with the standard-syntax
// state reset) for the length of the page.
struct page_parse_scope {
    std::string text;
    void *saved;
    explicit page_parse_scope(const char *page_text);
    ~page_parse_scope();
    page_parse_scope(const page_parse_scope &) = delete;
    page_parse_scope &operator=(const page_parse_scope &) = delete;
};

// The lines a page ends with after a failure: "{search r(rc):r(rc);}" and
// the rule; nothing when rc is 0.
void page_error_lines(int rc);

// True while a package command runs (the folder and file commands then
// report an invalid file name in their own words).
bool pkg_command_running();
