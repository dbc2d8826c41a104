// The streaming XML reader: handlers called when an element completes and
// its drop/keep/stop answer, texts and blank runs, entities and character
// references (UTF-8, NUL refused), attributes and their errors, comments
// and declarations, and the bounds that refuse a file (nesting, a file cut
// inside an element); the escaper of xmlsave.
#include "kernel/data/xml/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/interp/err_capture.h"

namespace {

std::vector<std::string> seen;

int record(xml_doc *, xml_node *n)
{
    std::string s = n->name + "(" + std::to_string(n->kind) + "):";
    for (xml_node *c = n->child; c; c = c->next) s += c->kind == XML_TEXT ? "[" + c->text + "]" : "<" + c->name + ">";
    seen.push_back(s);
    return 0;
}
int keep(xml_doc *d, xml_node *n)
{
    record(d, n);
    return -1;
}
int stop(xml_doc *, xml_node *) { return 459; }

struct parsed {
    int rc;
    std::string errors;
    std::string top;   // what stays at the top level
};

parsed parse(const std::string &xml, std::initializer_list<std::pair<const char *, xml_handler_fn>> handlers)
{
    seen.clear();
    xml_doc doc;
    for (const auto &h : handlers) EXPECT_EQ(xml_on_element(&doc, h.first, h.second), 0);
    parsed p;
    {
        err_capture cap;
        p.rc = xml_parse_bytes(xml.data(), xml.size(), &doc);
        p.errors = cap.text();
    }
    for (xml_node *n = doc.top; n; n = n->next) {
        p.top += n->has_name ? n->name : n->kind == XML_TEXT ? "#text" : "#other";
        p.top += " ";
    }
    xml_doc_free(&doc);
    return p;
}

TEST(XmlReader, HandlersSeeCompleteElements)
{
    // b is freed after its handler; a then has no child.
    parsed p = parse("<a><b>x</b></a>", {{"b", record}, {"a", record}});
    EXPECT_EQ(p.rc, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "b(3):[x]");
    EXPECT_EQ(seen[1], "a(3):");
    EXPECT_EQ(p.top, "");
    // Blank runs make no text nodes; an empty-element tag is kind 5 and is
    // distinct from an element with content.
    parse("<a>\n  <b/>\n  <c></c>\n</a>", {{"b", record}, {"c", record}, {"a", record}});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "b(5):");
    EXPECT_EQ(seen[1], "c(3):");
    EXPECT_EQ(seen[2], "a(3):");
    // Kept elements stay in the tree; a positive answer stops the parse.
    p = parse("<a><b>1</b><b>2</b></a>", {{"b", keep}});
    EXPECT_EQ(p.top, "a ");
    p = parse("<a><b>1</b><b>2</b></a>", {{"b", stop}, {"a", record}});
    EXPECT_EQ(p.rc, 459);
    EXPECT_TRUE(seen.empty());
    xml_doc doc;
    EXPECT_EQ(xml_on_element(&doc, "b", record), 0);
    EXPECT_EQ(xml_on_element(&doc, "b", keep), 9999);
    xml_doc_free(&doc);
}

TEST(XmlReader, TextsAndReferences)
{
    const struct {
        const char *in;
        const char *text;
    } cases[] = {
        {"&amp;lt;", "&lt;"},             // decoded once, left to right
        {"&#65;&#x41;", "AA"},
        {"&#xG1;", "&#xG1;"},             // not a reference: left as it is
        {"&#233;", "\xC3\xA9"},           // UTF-8, not one byte
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"a &quot;b&quot; &apos;c&apos; &gt;", "a \"b\" 'c' >"},
        {"&nbsp;", "&nbsp;"},             // no other entity is expanded
        {"  lead and trail  ", "  lead and trail  "},
    };
    for (const auto &c : cases) {
        parse(std::string("<a>") + c.in + "</a>", {{"a", record}});
        ASSERT_EQ(seen.size(), 1u) << c.in;
        EXPECT_EQ(seen[0], std::string("a(3):[") + c.text + "]") << c.in;
    }
    for (const char *bad : {"&#0;", "&#x0;", "&#1114112;", "&#xD800;"}) {
        parsed p = parse(std::string("<a>") + bad + "</a>", {});
        EXPECT_EQ(p.rc, 610) << bad;
        EXPECT_EQ(p.errors, "bad XML syntax\n") << bad;
    }
    std::string t = "x&#0;y";
    EXPECT_EQ(xml_unescape(&t), 610);
}

TEST(XmlReader, Attributes)
{
    seen.clear();
    xml_doc doc;
    ASSERT_EQ(xml_on_element(&doc, "a", keep), 0);
    const std::string xml = "<a x='1 \"q\" y=2' z = \"&lt;3\" ss:Index=\"4\"></a>";
    ASSERT_EQ(xml_parse_bytes(xml.data(), xml.size(), &doc), 0);
    xml_node *a = doc.top;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(xml_attr_find(a, "x"), nullptr);
    EXPECT_EQ(xml_attr_find(a, "x")->value, "1 \"q\" y=2");
    EXPECT_EQ(xml_attr_find(a, "y"), nullptr);
    EXPECT_EQ(xml_attr_find(a, "z")->value, "<3");
    EXPECT_EQ(xml_attr_find(a, "ss:Index")->value, "4");
    xml_doc_free(&doc);
    // Errors print and drop the attribute; the parse goes on.
    const struct {
        const char *tag;
        const char *message;
    } bad[] = {
        {"<a x></a>", "element: a\nattribute x name must be followed with equal sign\n"},
        {"<a x=1></a>", "element: a\nattribute x's value was not delimited with quotes\n"},
        {"<a x= y'1'></a>", "element: a\nattribute x's value not delimited with quotes\n"},
        {"<a x='1></a>", ""},
    };
    for (const auto &c : bad) {
        parsed p = parse(c.tag, {{"a", record}});
        EXPECT_EQ(p.rc, 0) << c.tag;
        EXPECT_EQ(p.errors, c.message) << c.tag;
    }
}

TEST(XmlReader, DeclarationsCommentsAndSyntax)
{
    // The declaration and the DTD stay as nameless nodes, its closing text
    // as a text node; a comment is dropped.
    parsed p = parse("<?xml version=\"1.0\"?>\n<!DOCTYPE dta [\n<!ELEMENT a (b)>\n<!ELEMENT b (#PCDATA)>\n]>\n"
                     "<!-- a comment -->\n<a><b>1</b></a>\n",
                     {{"b", record}});
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.top, "#other #other #other #text a ");
    // A comment holding ">" ends there (a nameless node); the rest is text.
    p = parse("<a><!-- x > y --></a>", {{"a", record}});
    EXPECT_EQ(seen[0], "a(3):<>[ y -->]");
    const struct {
        const char *xml;
        int rc;
        const char *errors;
    } cases[] = {
        {"</a>", 610, "bad XML syntax\n"},
        {"<a></b>", 610, "bad XML syntax\n"},
        {"<a></>", 610, "bad XML syntax\n"},
        {"<a><b>cut", 610, "bad XML syntax\n"},   // the file ends inside elements
        {"<a>text</a> after", 0, ""},           // text after the last tag is ignored
    };
    for (const auto &c : cases) {
        p = parse(c.xml, {});
        EXPECT_EQ(p.rc, c.rc) << c.xml;
        EXPECT_EQ(p.errors, c.errors) << c.xml;
    }
    p = parse(std::string("<a>x\0y</a>", 10), {});
    EXPECT_EQ(p.rc, 610);
}

TEST(XmlReader, Bounds)
{
    // Nesting beyond the bound is a syntax error, never a deep recursion.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    parsed p = parse(deep, {});
    EXPECT_EQ(p.rc, 610);
    std::string ok;
    for (int i = 0; i < XML_MAX_DEPTH; ++i) ok += "<a>";
    for (int i = 0; i < XML_MAX_DEPTH; ++i) ok += "</a>";
    EXPECT_EQ(parse(ok, {}).rc, 0);
    // A tag longer than the reader's buffer grows it.
    std::string tag = "<a v='" + std::string(5000, 'x') + "'></a>";
    EXPECT_EQ(parse(tag, {{"a", record}}).rc, 0);
}

// The tree's bound: 100,000 small elements that nothing takes pass a
// bound of 4 MB (each costs far more than its four bytes) and stop the
// parse with 909, marked as over the bound and with nothing printed; the
// same elements dropped by a handler as they complete stay within it, as
// does a tree kept whole below the bound.
TEST(XmlReader, TreeHeldToItsBound)
{
    std::string many = "<r>";
    for (int i = 0; i < 100000; ++i) many += "<a/>";
    many += "</r>";
    struct row {
        const char *what;
        const char *handled;   // the element a handler drops, or null
        size_t bound;
        int rc;
        bool over;
    };
    const row table[] = {
        {"kept whole, over the bound", nullptr, size_t{4} << 20, 909, true},
        {"dropped as they complete", "a", size_t{4} << 20, 0, false},
        {"kept whole, within a larger bound", nullptr, size_t{256} << 20, 0, false},
        {"no bound", nullptr, SIZE_MAX, 0, false},
    };
    for (const row &t : table) {
        err_capture cap;
        xml_doc doc;
        if (t.handled) ASSERT_EQ(xml_on_element(&doc, t.handled, [](xml_doc *, xml_node *) { return 0; }), 0);
        doc.held_max = t.bound;
        EXPECT_EQ(xml_parse_bytes(many.data(), many.size(), &doc), t.rc) << t.what;
        EXPECT_EQ(doc.over_budget, t.over) << t.what;
        if (!t.over) EXPECT_LE(doc.held, t.bound) << t.what;
        EXPECT_EQ(cap.text(), "") << t.what;
        xml_doc_free(&doc);
    }
}

TEST(XmlReader, LongRunsOfSiblingsInterleavedWithDroppedOnes)
{
    // 200,000 kept siblings with a dropped one and a comment after each:
    // the list is appended to and trimmed at its end in linear time, and
    // the kept nodes stay in order.
    std::string xml = "<a>";
    for (int i = 0; i < 200000; ++i) xml += "<k>" + std::to_string(i) + "</k><d/><!-- c -->";
    xml += "</a>";
    std::vector<std::string> texts;
    static std::vector<std::string> *out;
    out = &texts;
    auto collect = [](xml_doc *, xml_node *n) {
        for (xml_node *k = n->child; k; k = k->next)
            if (k->name == "k" && k->child) out->push_back(k->child->text);
        return 0;
    };
    parsed p = parse(xml, {{"k", [](xml_doc *, xml_node *) { return -1; }}, {"d", record}, {"a", +collect}});
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(seen.size(), 200000u);
    ASSERT_EQ(texts.size(), 200000u);
    for (size_t i = 0; i < texts.size(); i += 9973) EXPECT_EQ(texts[i], std::to_string(i));
    // A node that is not in its list cannot be unlinked twice.
    xml_doc doc;
    xml_node *x = new xml_node;
    EXPECT_EQ(xml_tree_add_child(&doc, nullptr, x), 0);
    EXPECT_EQ(xml_node_unlink(&doc, x), 0);
    EXPECT_EQ(xml_node_unlink(&doc, x), 1);
    EXPECT_EQ(doc.top, nullptr);
    EXPECT_EQ(doc.top_last, nullptr);
    xml_node_free(x);
    xml_doc_free(&doc);
}

TEST(XmlReader, Finding)
{
    xml_doc doc;
    ASSERT_EQ(xml_on_element(&doc, "r", keep), 0);
    const std::string xml = "<r><h><n/><n>2</n></h><n>3</n><t>a<i>b</i>c</t></r><n>4</n>";
    seen.clear();
    ASSERT_EQ(xml_parse_bytes(xml.data(), xml.size(), &doc), 0);
    xml_node *n = xml_find_child(doc.top, "n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(xml_node_text(n, 10), "2");   // the empty element is never found
    xml_node *t = xml_find_child(doc.top, "t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(xml_node_text(t, 100), "abc");
    EXPECT_EQ(xml_node_text(t, 3), "ab");
    EXPECT_EQ(xml_find_child_opt(t, "n"), nullptr);
    EXPECT_EQ(xml_find_child_opt(nullptr, "n"), nullptr);
    EXPECT_NE(xml_find_child_opt(doc.top, "t"), nullptr);
    EXPECT_EQ(xml_node_unlink(&doc, t), 0);
    EXPECT_EQ(xml_node_unlink(&doc, t), 1);
    xml_node_free(t);
    xml_doc_free(&doc);
}

TEST(XmlEscape, EntitiesReferencesAndCapacity)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"&amp;", "&amp;amp;"},
        {"caf\xC3\xA9", "caf&#233;"},
        {"\xF0\x9F\x98\x80", "&#128512;"},
        {"", ""},
        // a carriage return as a reference (a reader turns the byte into a
        // line feed); tab and line feed as they are; DEL is an XML character
        {"a\rb", "a&#13;b"},
        {"a\r\nb", "a&#13;\nb"},
        {"t\tn\n", "t\tn\n"},
        {"\x7F", "\x7F"},
    };
    for (const auto &c : cases) {
        std::string t = c.in;
        EXPECT_EQ(xml_escape(&t, 1000), 0) << c.in;
        EXPECT_EQ(t, c.out);
    }
    std::string t = "a<b";
    EXPECT_EQ(xml_escape(&t, 5), 950);
    EXPECT_EQ(t, "a<b");
    EXPECT_EQ(xml_escape(&t, 6), 0);
    // Invalid UTF-8, and the characters no XML document holds, even as a
    // reference: the control characters but tab, line feed and carriage
    // return, and U+FFFE and U+FFFF.
    for (const char *bad : {"\xC3", "\xE9t\xE9", "\xC0\x80", "\xED\xA0\x80", "c\x01", "\x1F", "\x0B", "\x0C",
                            "x\x1By", "\xEF\xBF\xBE", "\xEF\xBF\xBF"}) {
        std::string b = bad;
        EXPECT_EQ(xml_escape(&b, 1000), 109) << bad;
    }
}

}  // namespace
