// Graph output settings.
#include "kernel/interp/settings/settings_graph.h"

#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/settings/gui_prefs.h"

// Starts with an empty type and -1 for both codes, which stand for the defaults. The three
// dd_graph handlers below change it in memory and write no record of it.
graph_output_settings graph_output;

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

// The word of a dd_graph setting, checked as a name and lower-cased; 0 or
// the code after its message.
int dd_graph_word(std::string *word)
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    if (!tok || !*tok) return err_report(198);
    static const char punct[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.`";
    const unsigned char c0 = (unsigned char)tok[0];
    // The length is counted in bytes. A first byte of 0x80 or above is refused here, while later
    // bytes are only tested against punct, so digits and high bytes pass there.
    bool bad = std::strlen(tok) > 32 || !(c0 == '_' || (c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z'));
    // The *p test must come before strchr, which would also find the terminating zero of punct.
    for (const char *p = tok; *p && !bad; ++p)
        if (std::strchr(punct, *p)) bad = true;
    if (bad) return err_found_where_expected(tok, true, "name", false);
    *word = tok;
    // Only A to Z are folded, so PNG and png reach the callers as the same word, and their
    // messages show the lower-case form.
    for (char &c : *word)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return 0;
}

// A prefix of full of at least min characters.
bool dd_prefix(const std::string &w, const char *full, size_t min)
{
    // With full "absolute" and min 3, "abs" passes, while "ab" is too short and "absolutely" too
    // long.
    return w.size() >= min && w.size() <= std::strlen(full) && std::strncmp(w.c_str(), full, w.size()) == 0;
}

}  // namespace

int set_copyresultsasemf()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    int v = -1;
    if (std::strcmp(tok, "on") == 0) v = 1;
    else if (std::strcmp(tok, "off") == 0) v = 0;
    if (v < 0) return err_msg_arg("on or off", 26, 100);
    return set_keep_value("copyresultsasemf", &gui_prefs.copyresultsasemf, v);
}

int set_emftype()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    int v = -1;
    // Both words store 2, so the setting cannot tell later which one was typed. The match is
    // case-sensitive, unlike that of the dd_graph words.
    if (std::strcmp(tok, "default") == 0 || std::strcmp(tok, "dual") == 0) v = 2;
    else if (std::strcmp(tok, "emf") == 0) v = 0;
    else if (std::strcmp(tok, "emfplus") == 0) v = 1;
    if (v < 0) {
        disp_text_at(LEVEL_ERROR, "default, dual, emf, or emfplus required\n");
        return 198;
    }
    return set_keep_value("emftype", &perm_settings.emftype, v);
}

int set_dd_graph_type()
{
    std::string w;
    if (int rc = dd_graph_word(&w)) return rc;
    if (w == "default") {
        graph_output.dd_graph_type.clear();
        return 0;
    }
    // The type must be written in full; no abbreviation is taken, and a refused word leaves the
    // earlier type in place.
    for (const char *t : {"svg", "png", "pdf", "eps", "ps"})
        if (w == t) {
            graph_output.dd_graph_type = w;
            return 0;
        }
    disp_text_at(LEVEL_ERROR, "graph type " + w + " not allowed\n");
    return 198;
}

int set_dd_graph_pathtype()
{
    std::string w;
    if (int rc = dd_graph_word(&w)) return rc;
    int v;
    // "default" has no short form, but "abs" gives 0 and "rel" gives 1.
    if (w == "default") v = -1;
    else if (dd_prefix(w, "absolute", 3)) v = 0;
    else if (dd_prefix(w, "relative", 3)) v = 1;
    else {
        disp_text_at(LEVEL_ERROR, "graph path type " + w + " not allowed\n");
        return 198;
    }
    graph_output.dd_graph_pathtype = v;
    return 0;
}

int set_dd_graph_linktype()
{
    std::string w;
    if (int rc = dd_graph_word(&w)) return rc;
    int v;
    // "default" and "html" need the full word; "markd" gives 1 and "path" gives 2, while "mark" is
    // one character short and is refused.
    if (w == "default") v = -1;
    else if (w == "html") v = 0;
    else if (dd_prefix(w, "markdown", 5)) v = 1;
    else if (dd_prefix(w, "pathonly", 4)) v = 2;
    else {
        disp_text_at(LEVEL_ERROR, "graph link type " + w + " not allowed\n");
        return 198;
    }
    graph_output.dd_graph_linktype = v;
    return 0;
}
