// The graphs of dynamic documents: the image file a dd_graph tag exports
// to, the graph export command that writes it, and the text that shows it
// in the document (an HTML img element, a Markdown image or the bare path
// or URI); and the img lines written after each command of a _dyndo run
// that drew graphs.
#pragma once
#include <string>

struct dd_state;

// Longest graph export command and document text, in bytes.
constexpr size_t DD_GRAPH_TEXT_MAX = 2048;

// The text after the last "." of path, trailing blanks removed; empty
// without a "." or when that text holds "/" or "\".
std::string dd_file_extension(const std::string &path);
// The export format: the extension when it is svg, png, pdf, eps or ps,
// else the default (the dd_graph_type setting of 1 to 9 characters, else
// svg).
std::string dd_graph_default_format();
std::string dd_graph_format(const std::string &extension);
// The full path of the image file; empty when a path operation fails.
std::string dd_graph_output_path(const dd_state *st);
// The document text for the image file at path; empty when a path
// operation fails. Resolves the path and link types into st.
std::string dd_graph_link_text(dd_state *st, const std::string &path);
// The graph export command and, in *link, the document text. False (and
// *link untouched) when the graph name is no name, the image path cannot
// be formed or put in a command line whole, or either text would be longer
// than DD_GRAPH_TEXT_MAX.
bool dd_graph_export_cmd(dd_state *st, std::string *command, std::string *link);
// Exports each graph the last command made as name.png and writes
// an img line for it into the plain-text logs of the output.
void dd_emit_graph_img();
