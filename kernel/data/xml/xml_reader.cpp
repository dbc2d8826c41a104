// The streaming XML reader and the XML text escaper.
#include "kernel/data/xml/xml_reader.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// The bound on a piece is tested before a read, so the buffer can pass XML_MAX_PIECE by at most
// one such step.
constexpr size_t READ_STEP = 1024;

// The buffered read of a file or of bytes in memory.
struct xml_reader {
    // Read from only while mem is null; xml_parse_bytes leaves it at -1.
    int fd = -1;
    const char *mem = nullptr;     // bytes in memory instead of a file
    size_t mem_left = 0;
    int state = 1;                 // 1 text available, 0 failure, -1 end of file
    // First byte not consumed yet: parse_element moves it past each finished tag, and reader_next
    // throws away what lies before it.
    size_t pos = 0;
    std::string buf;               // the text of the current piece
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Works on single bytes, not characters. From 192 up it takes the Latin-1 letters, leaving out 215
// and 247, which are the multiplication and division signs there.
bool name_start(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 192 && c != 215 && c != 247);
}
// The colon counts as a name character, so that a prefix stays part of the name and "ss:Data" is
// matched as one word.
bool name_char(unsigned char c)
{
    return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':' || c == '_' || c == 183;
}

// Prints where the fault is found and hands back the code; the levels above pass the code on
// without printing again, so the message appears once.
int syntax_error()
{
    err_print("bad XML syntax\n");
    return 610;
}

// Reads more into the buffer until the text from the position holds a
// ">": 1; -1 at the end of the input; 0 after a read error; 610 when one
// piece would outgrow its bound or holds a NUL byte; 2 when Break was
// pressed (input without end, or slow to come, is never waited for
// without polling).
int reader_next(xml_reader *r)
{
    // Moves the unfinished piece to the front, so memory grows with one piece and not with the
    // file. Offsets into the buffer taken before this call are void afterwards, which is why
    // parse_element searches again.
    r->buf.erase(0, r->pos);
    r->pos = 0;
    for (;;) {
        if (r->buf.size() > XML_MAX_PIECE) return 610;
        if (interp_poll_break(winpoll.pollrate[0])) return 2;
        char chunk[READ_STEP];
        ssize_t got;
        if (r->mem) {
            got = static_cast<ssize_t>(r->mem_left < READ_STEP ? r->mem_left : READ_STEP);
            std::memcpy(chunk, r->mem, static_cast<size_t>(got));
            r->mem += got;
            r->mem_left -= static_cast<size_t>(got);
        } else {
            // Break is asked before every read: a FIFO's writer may stop
            // sending midway.
            got = static_cast<ssize_t>(file_read_full(r->fd, chunk, READ_STEP));
            // Must come before the test for a negative count, which would report a Break as a read
            // error.
            if (got == -2) return 2;
        }
        if (got < 0) {
            r->state = 0;
            return 0;
        }
        // No bytes means the end of the input. The unfinished piece stays in the buffer, and the
        // caller decides by its depth whether ending here is an error.
        if (got == 0) {
            r->state = -1;
            return -1;
        }
        if (std::memchr(chunk, '\0', static_cast<size_t>(got))) return 610;
        // Only the new bytes are searched. The older text may hold a ">" ahead of its "<", which
        // does not finish a tag and would make this return without having read enough.
        const size_t before = r->buf.size();
        r->buf.append(chunk, static_cast<size_t>(got));
        if (r->buf.find('>', before) != std::string::npos) return 1;
    }
}

void attrs_free(xml_attr *a)
{
    while (a) {
        xml_attr *n = a->next;
        delete a;
        a = n;
    }
}

void append_child(xml_doc *doc, xml_node *parent, xml_node *node)
{
    // The list's end is remembered and every node knows its predecessor,
    // so that a long run of siblings is built and trimmed in linear time.
    node->parent = parent;
    node->next = nullptr;
    // A top-level node has no parent, so its list's two ends live in the document. A null last
    // pointer alone marks the list as empty, so both ends have to be kept in step by whoever
    // changes the list.
    xml_node **last = parent ? &parent->last_child : &doc->top_last;
    xml_node **head = parent ? &parent->child : &doc->top;
    node->prev = *last;
    if (*last)
        (*last)->next = node;
    else
        *head = node;
    *last = node;
}

// Reads the attributes after the element's name; errors print their
// message and end the attributes, never the parse.
int parse_attributes(xml_node *node, const std::string &tag, size_t p)
{
    // Points at the null link that ends the list, so attributes are kept in the order written and
    // xml_attr_find meets the first of two equal names first.
    xml_attr **tail = &node->attrs;
    while (*tail) tail = &(*tail)->next;
    for (;;) {
        while (p < tag.size() && is_blank(tag[p])) ++p;
        // The "/" of an empty-element tag ends the list like the ">" does, so "<a b='1'/>" yields
        // one attribute.
        if (p >= tag.size() || tag[p] == '/' || tag[p] == '>') return 0;
        if (!name_start(static_cast<unsigned char>(tag[p]))) return 0;
        const size_t start = p;
        while (p < tag.size() && name_char(static_cast<unsigned char>(tag[p]))) ++p;
        const std::string name = tag.substr(start, p - start);
        // Returns 0 on purpose: the element keeps the attributes read before the bad one, the rest
        // of the tag is ignored, and parsing goes on with the next tag.
        auto fail = [&](const char *what) {
            err_print("element: " + node->name + "\nattribute " + name + what + "\n");
            return 0;
        };
        const size_t eq = tag.find('=', p);
        if (eq == std::string::npos) return fail(" name must be followed with equal sign");
        const size_t q = tag.find_first_of("'\"", eq + 1);
        if (q == std::string::npos) return fail("'s value was not delimited with quotes");
        // Only blanks may stand between the sign and the quote. In "a=1 b='2'" the first quote
        // found belongs to b; the "1" passed on the way shows that a has no quoted value.
        for (size_t k = eq + 1; k < q; ++k)
            if (!is_blank(tag[k])) return fail("'s value not delimited with quotes");
        // The closing quote must be the same character as the opening one, so the other kind may
        // appear inside the value.
        const size_t close = tag.find(tag[q], q + 1);
        if (close == std::string::npos) return 0;
        xml_attr *a = new (std::nothrow) xml_attr;
        // Unlike a malformed attribute, want of memory returns a code and so stops the parse.
        if (!a) return err_report(909);
        a->name = name;
        a->value = tag.substr(q + 1, close - q - 1);
        // The attribute is not linked to the node yet, so a failure has to delete it here. Once
        // linked, it is released with its node by xml_node_free.
        if (xml_unescape(&a->value)) {
            delete a;
            return syntax_error();
        }
        *tail = a;
        tail = &a->next;
        p = close + 1;
    }
}

// Fills node from the tag text (from "<" up to and including ">").
int parse_tag(xml_node *node, const std::string &tag, bool other_lt)
{
    node->kind = XML_OTHER;
    // A second "<" before the first ">" means the piece is no single tag. "<!DOCTYPE dta ["
    // followed by "<!ELEMENT dta (header)>" arrives as one such piece and stays a nameless node of
    // kind XML_OTHER.
    if (other_lt) return 0;
    const size_t n = tag.size();
    // Provisional, as is the next test: "</>" matches here as well, but is made an end tag further
    // down.
    if (n >= 2 && tag[n - 2] == '/') node->kind = XML_EMPTY;
    // "<!-- x -->" keeps this kind, while "<a->" gets it only for now: "-" is a name character,
    // and the last test of the method makes the tag an element named "a-".
    if (n >= 2 && tag[n - 2] == '-') node->kind = XML_COMMENT;
    size_t p = 1;
    const bool end_tag = n > 1 && tag[1] == '/';
    if (end_tag) ++p;
    // A tag beginning "<!" or "<?" fails this test, since neither character starts a name; it
    // therefore has no name or attributes, and handler_for finds nothing for it.
    if (p < n && name_start(static_cast<unsigned char>(tag[p]))) {
        const size_t start = p;
        while (p < n && name_char(static_cast<unsigned char>(tag[p]))) ++p;
        node->has_name = true;
        node->name = tag.substr(start, p - start);
        if (int rc = parse_attributes(node, tag, p)) return rc;
    }
    if (n > 1 && (tag[1] == '!' || tag[1] == '?')) {
        // The kind is left as it stands, so "<?xml version='1.0'?>", with "?" before its end,
        // remains XML_OTHER.
        node->declaration = 1;
    } else if (end_tag) {
        node->kind = XML_END;
    } else if (node->kind != XML_EMPTY && node->kind != XML_COMMENT) {
        node->kind = XML_ELEMENT;
    }
    // A comment is only a tag beginning "<!" or "<?".
    if (node->kind == XML_COMMENT && !node->declaration) node->kind = XML_ELEMENT;
    return 0;
}

// What the heap gives for one allocation beyond the bytes asked for (its
// header and rounding), and for a string's own buffer when the text does
// not fit inside the string.
constexpr size_t HEAP_EXTRA = 16;
// A text of fewer than 16 bytes is taken to lie inside the string object, which sizeof already
// counts. A longer one with a capacity of 30 costs 30 + 1 + 16 = 47 bytes.
size_t string_cost(const std::string &s) { return s.size() < 16 ? 0 : s.capacity() + 1 + HEAP_EXTRA; }

// The bytes of one node with its attributes, without its children.
size_t node_cost(const xml_node *node)
{
    size_t n = sizeof(xml_node) + HEAP_EXTRA + string_cost(node->name) + string_cost(node->text);
    for (const xml_attr *a = node->attrs; a; a = a->next)
        n += sizeof(xml_attr) + HEAP_EXTRA + string_cost(a->name) + string_cost(a->value);
    return n;
}

// Used to give back what hold counted node by node. Descendants that their own handlers dropped
// are unlinked and paid back already, so they are not found here and not returned twice.
size_t subtree_cost(const xml_node *node)
{
    size_t n = node_cost(node);
    for (const xml_node *c = node->child; c; c = c->next) n += subtree_cost(c);
    return n;
}

// Counts a node into the tree's budget: false (the budget marked as
// passed) when the tree would hold more than it allows.
bool hold(xml_doc *doc, size_t bytes)
{
    // The bytes are added even when the answer is false, so held then stays above held_max; the
    // parse stops on that answer, and free_top resets the count.
    doc->held += bytes;
    if (doc->held <= doc->held_max) return true;
    doc->over_budget = true;
    return false;
}

// Stops at zero, because the unsigned count would wrap. Nodes hung in with xml_tree_add_child were
// not counted by hold, so a subtree can cost more than is held: 50 held and 80 returned leaves 0.
void give_back(xml_doc *doc, size_t bytes) { doc->held = bytes < doc->held ? doc->held - bytes : 0; }

// The first match is the only one, since xml_on_element refuses a second handler for a name.
xml_handler *handler_for(xml_doc *doc, const xml_node *node)
{
    if (!node->has_name) return nullptr;
    for (xml_handler *h = doc->handlers; h; h = h->next)
        if (h->name == node->name) return h;
    return nullptr;
}

// Reads the nodes of one level: those of parent, or the top-level ones when parent is null. Each
// start tag calls the method again for its content, and that call returns 0 when it meets the
// matching end tag; only then does this level call the element's handler. A positive code passes
// up through all levels unchanged. Nodes are hung into the tree before anything can fail on them,
// so an early return leaks nothing.
int parse_element(xml_reader *r, xml_doc *doc, int depth, xml_node *parent)
{
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    // Top-level nodes are at depth 0, so the depth is the number of open elements: 256 may be
    // open, and the start tag of a 257th is refused.
    if (depth > XML_MAX_DEPTH) return syntax_error();
    while (r->state == 1) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // The position does not move until the tag is complete, so the text in front of the tag
        // survives in the buffer while more is read.
        const size_t lt = r->buf.find('<', r->pos);
        const size_t gt = lt == std::string::npos ? std::string::npos : r->buf.find('>', lt);
        if (gt == std::string::npos) {
            // Its 2, 610 and 0 become this parser's own codes: 1 for Break, the syntax error, and
            // 692 for a failed read.
            const int got = reader_next(r);
            if (got == 2) return 1;
            if (got == 610) return syntax_error();
            if (got == 0) return err_report(692);
            // Only the top level may end with the input; deeper down, an element is still open.
            if (got < 0) return depth > 0 ? syntax_error() : 0;
            continue;
        }
        // Text before the tag.
        bool text = false;
        // Text made of blanks alone produces no node, so the tabs and line ends between the tags
        // of an indented file cost nothing, and "<v>  </v>" is an element without text.
        for (size_t k = r->pos; k < lt && !text; ++k) text = !is_blank(r->buf[k]);
        if (text) {
            xml_node *t = new (std::nothrow) xml_node;
            if (!t) return err_report(909);
            t->kind = XML_TEXT;
            t->text = r->buf.substr(r->pos, lt - r->pos);
            // The node joins the tree before its text is decoded, so on a failure below it is
            // still released along with the tree.
            append_child(doc, parent, t);
            if (xml_unescape(&t->text)) return syntax_error();
            if (!hold(doc, node_cost(t))) return 909;
        }
        const std::string tag = r->buf.substr(lt, gt - lt + 1);
        const bool other_lt = tag.find('<', 1) != std::string::npos;
        // Must be set before the recursion, which goes on reading right behind this tag from the
        // same reader.
        r->pos = gt + 1;
        xml_node *node = new (std::nothrow) xml_node;
        if (!node) return err_report(909);
        append_child(doc, parent, node);
        if (int rc = parse_tag(node, tag, other_lt)) return rc;
        const size_t cost = node_cost(node);
        switch (node->kind) {
        case XML_END:
            // The names are compared whole, prefix included, so "</Data>" does not close
            // "<ss:Data>". An end tag at the top level has no parent to close and fails too.
            if (!parent || !node->has_name || parent->name != node->name) return syntax_error();
            xml_node_unlink(doc, node);
            xml_node_free(node);
            return 0;
        case XML_COMMENT:
            xml_node_unlink(doc, node);
            xml_node_free(node);
            continue;
        default: break;
        }
        // End tags and comments were removed above without being counted, so nothing is given back
        // for them.
        if (!hold(doc, cost)) return 909;
        switch (node->kind) {
        case XML_ELEMENT:
            // A return of 0 means that the end tag was read, so the element is complete and falls
            // through to the handler like an empty one.
            if (int rc = parse_element(r, doc, depth + 1, node)) return rc;
            [[fallthrough]];
        case XML_EMPTY:
            if (xml_handler *h = handler_for(doc, node)) {
                // A negative answer leaves the node in the tree and its bytes in the budget, for a
                // later handler of an enclosing element or for the caller after the parse.
                const int rc = h->fn(doc, node);
                if (rc > 0) return rc;
                if (rc == 0) {
                    // A handler answering 0 must leave the node where it was. If it has moved or
                    // unlinked it, the unlinking fails, and the parse stops rather than free a
                    // node that something else may hold.
                    if (xml_node_unlink(doc, node)) {
                        err_print("insufficient resources to recover from XML callback\n");
                        return 950;
                    }
                    // Has to come before the node is freed, as the cost is found by walking the
                    // subtree.
                    give_back(doc, subtree_cost(node));
                    xml_node_free(node);
                }
            }
            break;
        default: break;
        }
    }
    return r->state == 0 ? err_report(692) : 0;
}

void free_top(xml_doc *doc)
{
    xml_node *n = doc->top;
    while (n) {
        xml_node *next = n->next;
        xml_node_free(n);
        n = next;
    }
    // Both ends are cleared together; a last pointer left behind would make append_child write
    // into a freed node.
    doc->top = nullptr;
    doc->top_last = nullptr;
    doc->held = 0;
}

// A document can be parsed into repeatedly: the old tree goes and the handlers stay. After a
// failure, the partial tree remains in doc until the next parse or xml_doc_free.
int parse_with(xml_reader *r, xml_doc *doc)
{
    free_top(doc);
    doc->over_budget = false;
    return parse_element(r, doc, 0, nullptr);
}

// Expects a code point up to 0x10FFFF, which xml_unescape has checked. For 233 (0xE9) the two-byte
// branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void utf8_append(std::string *out, uint32_t cp)
{
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The character at s[i] of a UTF-8 text: its code point and length, or
// false when the bytes there are no valid character.
bool utf8_next(const std::string &s, size_t i, uint32_t *cp, size_t *len)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t v;
    if (c < 0x80) {
        *cp = c;
        *len = 1;
        return true;
    }
    // Two-byte characters start at 0xC2, because 0xC0 and 0xC1 could only begin overlong forms of
    // ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        v = c & 0x07;
    } else {
        return false;
    }
    // A character cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return false;
        v = (v << 6) | (d & 0x3F);
    }
    // The smallest code point that needs each length, indexed by that length. The bytes E0 80 80
    // give 0, below 0x800, and are refused as overlong; surrogates and values beyond 0x10FFFF fail
    // as well.
    static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    *cp = v;
    *len = n;
    return true;
}

}  // namespace

int xml_parse_file(const char *name, xml_doc *doc)
{
    char path[PATH_BUF_SIZE];
    std::snprintf(path, sizeof path, "%s", name ? name : "");
    const int fd = file_open(path, FOPEN_QUIET);
    // -1 is negative too, so it has to be told apart before the general test, which prints the
    // file message.
    if (fd == -1) return 1;  // Break while a FIFO waited for its writer
    if (fd < 0) {
        file_error_msg(name ? name : "", "could not be opened");
        return 603;
    }
    xml_reader r;
    r.fd = fd;
    const int rc = parse_with(&r, doc);
    file_close(fd);
    return rc;
}

int xml_parse_bytes(const char *bytes, size_t n, xml_doc *doc)
{
    xml_reader r;
    // Null bytes become an empty text: a null mem would make the reader turn to its file
    // descriptor.
    r.mem = bytes ? bytes : "";
    r.mem_left = bytes ? n : 0;
    return parse_with(&r, doc);
}

int xml_on_element(xml_doc *doc, const char *name, xml_handler_fn fn)
{
    // Walks the links rather than the nodes, so when no name matches it is left on the null link
    // at the end, where the new handler goes.
    xml_handler **at = &doc->handlers;
    for (; *at; at = &(*at)->next)
        if ((*at)->name == name) return 9999;
    xml_handler *h = new (std::nothrow) xml_handler;
    if (!h) return err_report(909);
    h->name = name;
    h->fn = fn;
    *at = h;
    return 0;
}

// Releases the node with its descendants and attributes but leaves the links of its siblings and
// parent alone, so a node still in a list must be unlinked first unless the whole list is going.
void xml_node_free(xml_node *node)
{
    if (!node) return;
    xml_node *c = node->child;
    while (c) {
        xml_node *n = c->next;
        xml_node_free(c);
        c = n;
    }
    attrs_free(node->attrs);
    delete node;
}

// Releases the tree and the handlers, not the document itself, which can take new handlers and be
// used again; held_max keeps its value.
void xml_doc_free(xml_doc *doc)
{
    free_top(doc);
    xml_handler *h = doc->handlers;
    while (h) {
        xml_handler *next = h->next;
        delete h;
        h = next;
    }
    doc->handlers = nullptr;
}

namespace {

// Depth first over node and its descendants, then its following siblings.
xml_node *find_from(xml_node *node, const char *name)
{
    for (xml_node *n = node; n; n = n->next) {
        // Elements written as an empty tag have kind XML_EMPTY and are not found: a search for "a"
        // passes over "<a/>".
        if (n->kind == XML_ELEMENT && n->has_name && n->name == name) return n;
        if (n->child)
            if (xml_node *f = find_from(n->child, name)) return f;
    }
    return nullptr;
}

}  // namespace

xml_node *xml_find_child(xml_node *node, const char *name) { return find_from(node, name); }

xml_node *xml_find_child_opt(xml_node *node, const char *name) { return node ? find_from(node->child, name) : nullptr; }

xml_attr *xml_attr_find(xml_node *node, const char *name)
{
    if (!node) return nullptr;
    for (xml_attr *a = node->attrs; a; a = a->next)
        if (a->name == name) return a;
    return nullptr;
}

namespace {

void collect_text(const xml_node *node, std::string *out, size_t limit)
{
    // The length test also protects the subtraction below, which would wrap if the text had grown
    // beyond the limit.
    for (const xml_node *c = node->child; c && out->size() < limit; c = c->next) {
        if (c->kind == XML_TEXT)
            out->append(c->text, 0, limit - out->size());
        else if (c->kind == XML_ELEMENT)
            collect_text(c, out, limit);
    }
}

}  // namespace

std::string xml_node_text(const xml_node *node, size_t size)
{
    std::string out;
    if (!node || size == 0) return out;
    // Cannot wrap, since a size of 0 has returned already. A size of 11 leaves room for 10 bytes,
    // counted as bytes and not as characters.
    collect_text(node, &out, size - 1);
    return out;
}

// The node must not be in a list already, because its links are overwritten. Its bytes are not
// added to the document's count.
int xml_tree_add_child(xml_doc *doc, xml_node *parent, xml_node *node)
{
    if (!doc || !node) return 1;
    append_child(doc, parent, node);
    return 0;
}

int xml_node_unlink(xml_doc *doc, xml_node *node)
{
    if (!doc || !node) return 1;
    xml_node **head = node->parent ? &node->parent->child : &doc->top;
    xml_node **last = node->parent ? &node->parent->last_child : &doc->top_last;
    // Checks that the neighbour, or the head of the list, really points to this node before
    // anything is changed; otherwise the lists stay as they are.
    if (node->prev ? node->prev->next != node : *head != node) return 1;
    if (node->prev)
        node->prev->next = node->next;
    else
        *head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        *last = node->prev;
    // With its sibling links cleared and the head no longer pointing to it, the node fails the
    // test above if it is unlinked a second time.
    node->next = node->prev = nullptr;
    return 0;
}

// The result is built apart and replaces the text only at the very end, so on 109 or 950 the
// caller still has the plain text.
int xml_escape(std::string *text, size_t capacity)
{
    std::string out;
    out.reserve(text->size() + 16);
    for (size_t i = 0; i < text->size();) {
        const char c = (*text)[i];
        switch (c) {
        case '&': out += "&amp;"; ++i; continue;
        case '<': out += "&lt;"; ++i; continue;
        case '>': out += "&gt;"; ++i; continue;
        case '"': out += "&quot;"; ++i; continue;
        case '\'': out += "&apos;"; ++i; continue;
        default: break;
        }
        uint32_t cp;
        size_t len;
        if (!utf8_next(*text, i, &cp, &len)) return 109;
        // XML holds no control character but tab, line feed and carriage
        // return (not even as a reference), nor U+FFFE and U+FFFF; a
        // carriage return is written as a reference, which a reader keeps
        // where it would turn the byte into a line feed.
        if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE || cp == 0xFFFF) return 109;
        // Printable ASCII, tab and line feed go out as they are. The two bytes C3 A9 decode to 233
        // and are written "&#233;".
        if (cp >= 0x20 && cp < 0x80)
            out.push_back(c);
        else if (cp == '\t' || cp == '\n')
            out.push_back(c);
        else
            out += "&#" + std::to_string(cp) + ";";
        i += len;
    }
    if (out.size() > capacity) return 950;
    *text = std::move(out);
    return 0;
}

int xml_unescape(std::string *text)
{
    std::string &s = *text;
    if (s.find('&') == std::string::npos) return 0;
    std::string out;
    out.reserve(s.size());
    static const char *const names[5][2] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // One pass from left to right, in which decoded characters are not looked at again: "&amp;lt;"
    // becomes "&lt;" and not "<".
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            out.push_back(s[i++]);
            continue;
        }
        bool done = false;
        for (const auto &e : names) {
            const size_t n = std::strlen(e[0]);
            if (s.compare(i, n, e[0]) == 0) {
                out += e[1];
                i += n;
                done = true;
                break;
            }
        }
        if (done) continue;
        // &#digits; or &#xhex; with at most 128 digits.
        if (i + 2 < s.size() && s[i + 1] == '#') {
            const bool hex = s[i + 2] == 'x';
            size_t k = i + (hex ? 3 : 2);
            const size_t first = k;
            // Counts up to 129 digits, one more than allowed, so that the test below can tell a
            // reference that is too long from one of exactly 128.
            while (k < s.size() && k - first < 129 &&
                   (hex ? std::isxdigit(static_cast<unsigned char>(s[k])) != 0 : (s[k] >= '0' && s[k] <= '9')))
                ++k;
            if (k > first && k - first <= 128 && k < s.size() && s[k] == ';') {
                uint64_t v = 0;
                bool big = false;
                for (size_t d = first; d < k; ++d) {
                    const char ch = s[d];
                    // Setting bit 0x20 turns a capital into a small letter, so "C" and "c" both
                    // give 12. The scan above has let only valid digits through.
                    const int digit = ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
                    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
                    // Remembered in a flag, because v can wrap during a long run of digits and end
                    // up small again.
                    if (v > 0x10FFFF) big = true;
                }
                if (big || v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return 610;
                utf8_append(&out, static_cast<uint32_t>(v));
                i = k + 1;
                continue;
            }
        }
        // An "&" that begins none of the known forms is kept as an ordinary character, so "a & b"
        // passes unchanged.
        out.push_back(s[i++]);
    }
    s = std::move(out);
    return 0;
}
