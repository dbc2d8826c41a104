// A small streaming XML reader of the package's own, for xmluse, and the
// text escaper of xmlsave. The file is read in pieces; tags and texts
// become a tree of nodes, and a handler registered for an element name is
// called as soon as the element is complete (at its end tag, or at an
// empty-element tag) with its subtree, so that callers consume and drop
// elements while the file is read. It is a tag scanner, not a validating
// parser: start, end and empty-element tags, texts, the five predefined
// entities and numeric character references (written as UTF-8); nothing
// else is ever expanded or loaded. Declarations, processing instructions
// and the DTD stay as nameless nodes; namespace prefixes are part of names
// ("ss:Data").
//
// Nesting is bounded (XML_MAX_DEPTH open elements) and so is one tag or
// text run (XML_MAX_PIECE bytes); beyond either the file is refused as
// "bad XML syntax" (610), as is a file that ends inside an open element.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int XML_MAX_DEPTH = 256;
constexpr size_t XML_MAX_PIECE = size_t{64} << 20;

enum xml_kind : int32_t {
    XML_OTHER = 0,     // declarations, processing instructions, unnamed or broken tags
    XML_ELEMENT = 3,   // element with content (start tag)
    XML_END = 4,       // end tag (transient)
    XML_EMPTY = 5,     // empty-element tag ("/" before ">")
    XML_TEXT = 6,
    XML_COMMENT = 7,   // "<!" or "<?" tag whose last character before ">" is "-"
};

struct xml_attr {
    std::string name;
    std::string value;   // entities decoded
    xml_attr *next = nullptr;
};

struct xml_node {
    bool has_name = false;
    std::string name;     // as written, prefix included
    std::string text;     // of a text node, entities decoded
    xml_attr *attrs = nullptr;
    xml_node *child = nullptr;
    xml_node *last_child = nullptr;  // end of the child list, or null to walk it
    xml_node *next = nullptr;
    xml_node *prev = nullptr;        // the sibling before, for unlinking in place
    xml_node *parent = nullptr;
    uint8_t declaration = 0;
    int32_t kind = XML_OTHER;
};

struct xml_doc;
// 0: done, the element is dropped; negative: keep it; positive: stop the
// parse with this code.
using xml_handler_fn = int (*)(xml_doc *doc, xml_node *node);

struct xml_handler {
    std::string name;
    xml_handler_fn fn = nullptr;
    xml_handler *next = nullptr;
};

struct xml_doc {
    xml_node *top = nullptr;        // top-level nodes, linked by next
    xml_node *top_last = nullptr;   // end of that list, or null to walk it
    xml_handler *handlers = nullptr;
    // The bytes the tree may hold at once, counted as the heap gives them
    // to its nodes, names, texts and attributes: a file whose elements
    // would build more (millions of small elements nothing consumes) stops
    // the parse with 909 and over_budget set, without a message (the
    // caller says why). Elements dropped by their handlers give their
    // bytes back.
    size_t held_max = SIZE_MAX;
    size_t held = 0;
    bool over_budget = false;
};

// Opens the file, empties the node list, reads and parses the whole file.
// 0, 603 (file message "could not be opened"), 610, 692, 909 or a
// handler's code.
int xml_parse_file(const char *name, xml_doc *doc);
// The same over bytes in memory (the fuzz targets and tests).
int xml_parse_bytes(const char *bytes, size_t n, xml_doc *doc);
// 0; 9999 when the name has a handler already; 909 out of memory.
int xml_on_element(xml_doc *doc, const char *name, xml_handler_fn fn);
void xml_doc_free(xml_doc *doc);

// The first element with content of that name, depth first over node, its
// descendants, then its following siblings and theirs; null when none.
xml_node *xml_find_child(xml_node *node, const char *name);
// The same below node only (starting at its first child); null for null.
xml_node *xml_find_child_opt(xml_node *node, const char *name);
xml_attr *xml_attr_find(xml_node *node, const char *name);
// The node's text: its text children in order with the text of each child
// element with content inserted where it stands, cut to size - 1 bytes.
std::string xml_node_text(const xml_node *node, size_t size);
// Appends node to parent's children (the top-level list without a
// parent); 1 when node or doc is missing.
int xml_tree_add_child(xml_doc *doc, xml_node *parent, xml_node *node);
// Removes node from its parent's children or the top-level list; 1 when
// it is not there.
int xml_node_unlink(xml_doc *doc, xml_node *node);
void xml_node_free(xml_node *node);

// Escapes text for XML output: "&" "<" ">" double quote and "'" become
// entities, and so that the text stays US-ASCII every character above 127
// becomes a character reference "&#N;", as does a carriage return (&#13;).
// 0; 950 when the result would be longer than capacity bytes; 109 when the
// text is not valid UTF-8 or holds a character XML cannot (a control
// character other than tab, line feed and carriage return; U+FFFE, U+FFFF).
int xml_escape(std::string *text, size_t capacity);
// Decodes the predefined entities and character references in place (a
// reference becomes the UTF-8 bytes of its character). 0, or 610 for a
// reference to NUL or to no character.
int xml_unescape(std::string *text);
