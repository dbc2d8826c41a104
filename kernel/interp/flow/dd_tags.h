// The tags of dynamic documents: how a tag's body is taken out of a line,
// how tag names and attribute words are matched, the record of one
// document run into which the tag parsers write, and the parsers of the
// block tags (dd_do, dd_ignore, dd_version, dd_include, dd_skip_if,
// dd_skip_else, dd_skip_end) and of the inline tags (dd_display,
// dd_graph). The parsers never print: a failure is the pair (error code,
// message) left in the record for the document driver to report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The processor's own dynamic-document version.
constexpr int DD_VERSION = 1;
// Longest alt() text of a dd_graph tag, in bytes.
constexpr size_t DD_ALT_MAX = 255;
// A dd_include file name must be shorter than this.
constexpr size_t DD_INCLUDE_MAX = 5287;

// The record of one dynamic-document run: what the runner set up, the
// driver's state, the attributes of the last tags and the pending error.
struct dd_state {
    std::string basedir;          // base folder of the document produced (basedir())
    int32_t echocmd = -1;         // -1 neither form given, 0 noechocmd, 1 echocmd
    int32_t dd_version = 0;       // the number of the last dd_version tag
    int32_t error_code = 0;       // 0 none; -198 marks a dd_display without ":"
    int32_t continue_after_error = 0;  // nostop: a tag error is shown and the document goes on
    int32_t html_output = 0;      // the runner makes HTML (_dyndo)
    int32_t fatal = 0;            // the pending error ends the run whatever nostop says
    int32_t mode = 0;             // the driver's block: DD_BLOCK_*
    int32_t saved_threshold = 0;  // display threshold kept while a quiet dd_do block runs
    int32_t threshold_saved = 0;
    int32_t saved_showcmd = -1, saved_showprompt = -1, saved_showresult = -1;
    int32_t commands = -1, results = -1, prompt = -1;  // -1 not given, 0 off, 1 on
    int32_t html = 0;             // the dd_do tag asked for an HTML code block
    int32_t skip_state = 0;       // 0 none, 1 after dd_skip_if, 2 after dd_skip_else
    int32_t quiet_choice = 0;     // 0 as the output level says, 1 quiet, 2 show all
    // The dd_graph tag.
    std::string saving, graph_name, alt, basepath, format;
    int32_t replace = 0;
    int32_t height = -1, width = -1;
    int32_t link_type = -1;       // -1 not given, 0 html, 1 markdown, 2 path only
    int32_t path_type = -1;       // -1 not given, 0 absolute, 1 relative
    int32_t urlencode = 1;
    std::string message;          // the error message, in KMCL
};

// The driver's blocks.
enum : int32_t { DD_BLOCK_TEXT = 0, DD_BLOCK_DO = 1, DD_BLOCK_IGNORE = 2, DD_BLOCK_SKIP = 4 };

// The trimmed body between the "<<" that begins the trimmed line and the
// first ">>"; empty when the line does not begin with a tag.
std::string dd_tag_body(std::string line);
// word is an abbreviation of keyword of at least minimum bytes (case
// matters); dd_match_word trims both first; dd_match_switch also allows a
// leading "no", reported through *negated.
bool dd_abbrev_match(const std::string &word, const std::string &keyword, size_t minimum);
bool dd_match_word(std::string keyword, std::string word, size_t minimum);
bool dd_match_switch(std::string keyword, std::string word, size_t minimum, bool *negated);
// Whether body's name (before its first ":", or the whole body) is tag
// name abbreviated to at least minimum bytes; the text after the ":".
std::string dd_split_tag(std::string body, std::string name, size_t minimum, bool *matched);
// Records a failure; a message longer than limit bytes keeps its first
// limit - 3 bytes (at a whole character) and "...".
void dd_set_error(dd_state *st, int code, const std::string &message, size_t limit);
// Records 198: attribute not valid in the tag.
void dd_attribute_error(dd_state *st, std::string attribute, const char *tag);
// Splits an attribute text into words at blanks outside double quotes,
// with backslash escapes (\n, \", \ , \\); false for any other escape
// or a backslash at the end.
bool dd_split_words(const std::string &text, std::vector<std::string> *words);

// Block tags: -1 when the line is not the tag, 0 when it is (valid when
// the error code is 0). The closing tests answer 0 for yes, -1 for no.
int dd_parse_dd_do(const std::string &line, dd_state *st);
bool dd_do_attribute(const std::string &word, dd_state *st);
int dd_is_end_do(const std::string &line);
int dd_parse_dd_ignore(const std::string &line, dd_state *st);
std::string dd_ignore_argument(const std::string &body, int *status);
int dd_is_end_ignore(const std::string &line);
int dd_parse_dd_version(const std::string &line, dd_state *st);
int dd_parse_dd_include(const std::string &line, dd_state *st, std::string *file);
int dd_is_skip_if(const std::string &line);
int dd_is_skip_else(const std::string &line);
int dd_is_skip_end(const std::string &line);

// Inline tags: 0 dd_display, 1 dd_graph.
struct dd_inline_tag {
    const char *name;
    int32_t minimum;
    int32_t argument_required;
};
extern const dd_inline_tag dd_inline_tags[2];
// The position of the "<<" of the next inline tag in text at or after
// from, and its index (-1 and std::string::npos when there is none). A
// dd_display without ":" leaves -198 and "sep missing". The time taken
// grows with the text's length, not with the number of "<<" in it.
size_t dd_find_inline_tag(dd_state *st, const std::string &text, int *index, size_t from = 0);
// The attributes of the dd_graph tag that text begins with: -1 when it is
// none, 0 when it is (valid when the error code is 0).
int dd_parse_dd_graph(const std::string &text, dd_state *st);
bool dd_graph_attribute(const std::string &word, dd_state *st);
// Splits name(value): the name before the first "(", the value up to the
// last ")" (everything after the "(" when that ")" stands before it).
bool dd_split_call(const std::string &word, std::string *name, std::string *value);
