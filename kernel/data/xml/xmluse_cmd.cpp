// xmluse: the dataset from an XML file, in the dataset XML form that
// xmlsave writes or as a spreadsheet XML file (xmluse_excel.cpp). The
// document type is detected unless it is given; the dataset XML form is
// read element by element, each observation stored and dropped as soon as
// it has been read. Every text taken from the file is checked before it
// reaches the dataset or the named-object store: names, display formats,
// storage types and the places observations and values go to.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_swap.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/vars/label_cmds.h"
#include "kernel/data/dta/save_cmd.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/xml/xml_cmds.h"
#include "kernel/data/xml/xml_reader.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/store/program_lookup.h"
#include "kernel/interp/core/missing_values.h"

// Loads an XML dataset by letting the parser call one handler per element as the file is read,
// with xmluse_run carrying the options, the detected doctype and the observation count between
// them. cmd_xmluse parses the command, sets the data in memory aside, has detect_doctype tell the
// form, and hands the file to load_dta or xmluse_excel. Order in the file matters: nobs comes
// before the header, typelist before varlist, and the variables before whatever refers to them by
// name. The first nonzero return code ends the load, after which cmd_xmluse restores the old
// dataset, while xmluse_load_bytes clears it.
xmluse_state xmluse_run;

namespace {

// Largest observation count on_header accepts. A count equal to it passes and one more is refused
// with 1001.
constexpr int64_t OBS_LIMIT = 2147483620;

void text(const std::string &t) { disp_text_at(1, t); }

dsa_store *store() { return dsa_sys.cur; }

// The variable a name from the file stands for: its number, or 0 after the
// lookup's message.
int lookup(const std::string &name)
{
    const int K = static_cast<int>(dsa_sys.mirror.K);
    const int v = varname_lookup(name.c_str(), 1, false, dsa_sys.mirror.nam, K);
    // Folding every result outside 1 to K into 0 matters because callers use v - 1 as an index
    // into the mirror's type, format and label slots.
    return v >= 1 && v <= K ? v : 0;
}

// Prints which attribute was missing from which tag and gives 610, so a handler can return the
// call directly.
int missing_attr(const char *attr, const char *tag) { return xmluse_error(102, attr, tag); }

// A name taken from the file for the named-object store: one the rule for
// value-label names admits (a valid name the command language could type).
int name_from_file(const std::string &name)
{
    if (name_rule_label(name.c_str()) == NAME_OK) return 0;
    // Two messages come out on failure, the one for the name and then the general form error, and
    // the result is 610.
    err_nothing_found_name(name.c_str());
    return xmluse_error(101);
}

// ---- handlers of the dataset XML form ----------------------------------------------

int on_header(xml_doc *doc, xml_node *header)
{
    // The count restarts with each header, since on_obs takes the observation number from it and
    // load_dta compares it with nobs at the end.
    xmluse_run.counter = 0;
    // nobs is looked up under the document's top element, not inside the header, so it must
    // already be in the tree when this handler runs.
    xml_node *nobs = xml_find_child(doc->top, "nobs");
    if (!nobs) {
        err_print("malformed XML document\nnobs element was not found\n");
        xmluse_form_error();
        err_report(2000);
        return 2000;
    }
    const std::string t = xml_node_text(nobs, 64);
    // strtoll saturates on overflow, so a count with too many digits becomes the largest long long
    // and is refused by the limit test below.
    const long long n = std::strtoll(t.c_str(), nullptr, 10);
    if (n < 0) {
        err_print("bad nobs data; must be positive integer\n");
        return 2000;
    }
    if (n > OBS_LIMIT) {
        err_print("too many observations\n");
        char limit[32];
        int_text_signed_rjust(limit, 0, OBS_LIMIT);
        err_print_kmcl("{p 4 4 2}\nXML dataset contains more than\n" + std::string(limit) +
                       " observations.\n{bf:xmlsave} (a command from an older version of Korva)\n"
                       "cannot process that many observations.\n{p_end}\n");
        return 1001;
    }
    // The observations are made as their o elements arrive, so that a
    // count the file does not hold takes no memory; the count read must
    // equal the o elements present (checked when the file ends).
    xmluse_run.nobs = n;
    // Only shrinking is done here. With 10 observations in memory and a count of 4, the last 6 go;
    // with a larger count on_obs adds the rows. The mirror is reloaded because the other handlers
    // read N and K from it, not from the store.
    if (n < static_cast<int64_t>(dsa_sys.mirror.N)) {
        dsa_truncate_obs(store(), static_cast<uint64_t>(n));
        dsa_mirror_load(store());
    }
    xml_node *label = xml_find_child_opt(header, "data_label");
    if (!label) {
        err_print("malformed XML document\nno data_label element found\n");
        return xmluse_form_error();
    }
    const std::string lab = xml_node_text(label, 320);
    // An empty label is passed on as well, but only a label with text is shown to the user.
    data_label_set(lab.c_str());
    if (!lab.empty()) text("(" + lab + ")\n");
    xml_node *stamp = xml_find_child_opt(header, "time_stamp");
    if (!stamp) {
        err_print("malformed XML document\nno time_stamp element found\n");
        return xmluse_form_error();
    }
    const std::string st = xml_node_text(stamp, 99);
    if (!st.empty()) mac_store("S_FNDATE", st.c_str());
    return 0;
}

// The storage type a type text names; 0 after the message.
storage_type type_of(const std::string &t, int *rc)
{
    *rc = 0;
    if (t == "byte") return ST_BYTE;
    if (t == "int") return ST_INT;
    if (t == "long") return ST_LONG;
    if (t == "float") return ST_FLOAT;
    if (t == "double") return ST_DOUBLE;
    // At most five digits are converted here, so the number always fits a long. "str12" gives 12,
    // and that width is itself the storage type. "str0" matches the pattern but no width, and so
    // ends as an unknown type (105).
    if (t.compare(0, 3, "str") == 0 && t.size() > 3 && t.size() <= 8 &&
        t.find_first_not_of("0123456789", 3) == std::string::npos) {
        const long w = std::strtol(t.c_str() + 3, nullptr, 10);
        if (w >= 1 && w <= ST_STR_MAX) return static_cast<storage_type>(w);
        if (w > ST_STR_MAX) {
            *rc = xmluse_error(104, t.c_str());
            return 0;
        }
    } else if (t.compare(0, 3, "str") == 0 && t.size() > 8 && t.find_first_not_of("0123456789", 3) == std::string::npos) {
        *rc = xmluse_error(104, t.c_str());
        return 0;
    }
    *rc = xmluse_error(105, t.c_str());
    return 0;
}

int on_varlist(xml_doc *doc, xml_node *varlist)
{
    xml_node *types = xml_find_child(doc->top, "typelist");
    if (!types) {
        err_print("malformed XML document\nno typelist element found\n");
        return xmluse_form_error();
    }
    // Variables are taken in varlist order, and that order gives the positions on_obs uses for v
    // elements without a name.
    for (xml_node *c = varlist->child; c; c = c->next) {
        if (interp_poll_break()) return 1;
        xml_attr *a = xml_attr_find(c, "varname");
        if (!a) return missing_attr("varname", "type");
        const std::string &name = a->value;
        // The length is counted by ustr_len, not in bytes, so a name in a non-Latin script is not
        // refused merely for its encoded size.
        if (ustr_len(name.data(), static_cast<int64_t>(name.size())) > 32) {
            err_name_msg(1, name.c_str());
            return err_name_msg(2, name.c_str());
        }
        if (name_rule_label(name.c_str()) != NAME_OK) {
            err_nothing_found_name(name.c_str());
            return err_name_msg(2, name.c_str());
        }
        // The type is found by name, not by position, so typelist may be in another order than
        // varlist. If a name occurs twice in typelist, the first entry counts.
        xml_node *match = nullptr;
        for (xml_node *t = types->child; t && !match; t = t->next) {
            xml_attr *ta = xml_attr_find(t, "varname");
            if (!ta) return missing_attr("varname", "type");
            if (ta->value == name) match = t;
        }
        if (!match) continue;
        // A matching entry must start with text. An empty type element gives error 103, and this
        // test also keeps the next line from following a null child.
        if (!match->child || match->child->kind != XML_TEXT) return xmluse_error(103, name.c_str());
        int rc = 0;
        const storage_type t = type_of(match->child->text, &rc);
        if (rc) return rc;
        if ((rc = varname_check_new(name.c_str(), t))) return rc;
    }
    return 0;
}

int on_sortlist(xml_doc *, xml_node *list)
{
    dsa_store *s = store();
    uint32_t n = 0;
    for (xml_node *c = list->child; c; c = c->next) {
        xml_attr *a = xml_attr_find(c, "varname");
        if (!a) return missing_attr("varname", "sort");
        const int K = static_cast<int>(dsa_sys.mirror.K);
        const int v = varname_lookup(a->value.c_str(), 11, false, dsa_sys.mirror.nam, K);
        // An unknown variable ends the list without an error, and the keys before it stay: data
        // sorted by a, b, c are still sorted by a when b is not found. The n + 1 leaves room for
        // the closing zero, so an array of 4 takes 3 variables.
        if (v < 1 || v > K || n + 1 >= s->srt_na) break;
        s->srt[n++] = v;
    }
    // Zero ends the list. It is written even when no key was stored, which leaves an empty sort
    // order instead of whatever the array held before.
    if (s->srt) s->srt[n] = 0;
    return 0;
}

int on_vlnames(xml_doc *, xml_node *list)
{
    for (xml_node *c = list->child; c; c = c->next) {
        if (interp_poll_break()) return 1;
        xml_attr *a = xml_attr_find(c, "varname");
        if (!a) return missing_attr("varname", "lblname");
        const int v = lookup(a->value);
        if (!v) return xmluse_error(106, a->value.c_str());
        const std::string name = xml_node_text(c, 128);
        // An empty name is legitimate and means that the variable has no value label, so it skips
        // the name rule and empties the slot below.
        if (!name.empty())
            if (int rc = name_from_file(name)) return rc;
        // Names lie in one block of fixed slots, with variable 3 starting at 2 * DSA_LBL_SLOT.
        // Whether a label of that name exists is not asked here, since value_labels has its own
        // handler.
        std::snprintf(dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT, DSA_LBL_SLOT, "%s", name.c_str());
    }
    return 0;
}

int on_formats(xml_doc *, xml_node *list)
{
    for (xml_node *c = list->child; c; c = c->next) {
        if (interp_poll_break()) return 1;
        xml_attr *a = xml_attr_find(c, "varname");
        if (!a) return missing_attr("varname", "fmt");
        // An entry without content leaves the variable's present format alone. The test comes
        // before the lookup, so such an entry is passed over even when its variable is unknown.
        if (c->kind != XML_ELEMENT || !c->child) continue;
        const int v = lookup(a->value);
        if (!v) return xmluse_error(107, a->value.c_str());
        const std::string f = xml_node_text(c, 4096);
        // An overlong format is refused before it is parsed. The snprintf below would otherwise
        // cut it to the slot, and a cut format could mean something else than the one that passed
        // the check.
        if (f.size() > FMT_TEXT_MAX) return xmluse_error(110);
        // Only a format that suits the variable's type is kept.
        const bool is_string = storage_type_is_str(dsa_sys.mirror.typ[v - 1]);
        if (fmt_parse(f.c_str(), is_string ? 2 : 1, nullptr)) return xmluse_error(107, a->value.c_str());
        std::snprintf(dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT, DSA_FMT_SLOT, "%s", f.c_str());
    }
    return 0;
}

int on_varlabels(xml_doc *, xml_node *list)
{
    for (xml_node *c = list->child; c; c = c->next) {
        if (interp_poll_break()) return 1;
        xml_attr *a = xml_attr_find(c, "varname");
        if (!a) return missing_attr("varname", "vlabel");
        const int v = lookup(a->value);
        if (!v) return xmluse_error(108, a->value.c_str());
        // Unlike a format or a value-label name, a variable label is free text, so its length
        // limit is the only condition put on it here.
        var_label_set(v, xml_node_text(c, 320).c_str(), nullptr);
    }
    return 0;
}

int on_chars(xml_doc *, xml_node *list)
{
    // A characteristic may be no longer than a macro can hold, and never longer than 67784. The
    // limit is worked out once, before the loop, as it is the same for all entries.
    const size_t limit = static_cast<size_t>(std::min<uint64_t>(mac_capacity(), 67784));
    for (xml_node *c = list->child; c; c = c->next) {
        if (interp_poll_break()) return 1;
        xml_attr *name = xml_attr_find(c, "name");
        if (!name) return missing_attr("name", "char");
        xml_attr *owner = xml_attr_find(c, "vname");
        if (!owner) return missing_attr("vname", "char");
        // The owner is the dataset or one of its variables, the name a valid name.
        if (int rc = name_from_file(name->value)) return rc;
        // The variable must exist already, so varlist has to come before this element in the file.
        // The name _dta stands for the dataset itself and needs no variable.
        if (owner->value != "_dta" && varname_find_exact(owner->value.c_str()) == 0) {
            err_print("malformed XML document\ncharacteristic owner " + owner->value + " is not a variable\n");
            return xmluse_form_error();
        }
        const std::string t = xml_node_text(c, limit);
        if (int rc = char_set(owner->value.c_str(), name->value.c_str(), t.c_str())) return err_report(rc);
    }
    return 0;
}

int on_obs(xml_doc *, xml_node *o)
{
    // Observations are numbered by arrival, from 1. The number is taken before the check, so the
    // first o element past nobs is refused before it adds a row.
    const int64_t obs = ++xmluse_run.counter;
    if (obs > xmluse_run.nobs) {
        err_print("malformed XML document\nmore o elements than nobs\n");
        return xmluse_form_error();
    }
    dsa_store *s = store();
    if (obs > static_cast<int64_t>(dsa_sys.mirror.N)) {
        // Adds just the rows missing up to this one. Starting from an empty dataset that is one
        // row per o element, so memory follows what the file really holds. A row that exists
        // already is filled in place.
        if (int rc = dsa_add_obs(s, obs - static_cast<int64_t>(dsa_sys.mirror.N), 1)) return rc;
        // Without the reload N would stay at its old value, and the next o element would work out
        // its number of missing rows from a stale count.
        dsa_mirror_load(s);
    }
    const int K = static_cast<int>(dsa_sys.mirror.K);
    int pos = 0;
    for (xml_node *c = o->child; c; c = c->next) {
        if (interp_poll_break()) return 1;
        ++pos;
        if (xml_attr *a = xml_attr_find(c, "varname")) {
            // A named v element moves the position, and unnamed ones count on from there: after a
            // v that names variable 5, the next one without a name goes to variable 6.
            pos = varname_lookup(a->value.c_str(), 11, false, dsa_sys.mirror.nam, K);
            if (pos < 1 || pos > K) {
                err_print("malformed XML document\nno variable " + a->value + "\n");
                return xmluse_form_error();
            }
        }
        // This guards the unnamed case, where pos has only been counted up. Both branches thus
        // reach the type array and the cell with pos between 1 and K.
        if (pos > K) {
            err_print("malformed XML document\nmore v elements than variables\n");
            return xmluse_form_error();
        }
        const std::string t = xml_node_text(c, 2047);
        const storage_type type = s->typ[pos - 1];
        if (storage_type_is_str(type)) {
            // For a string variable the storage type is its width in bytes, so it also serves as
            // the copy limit: 8 bytes of text for a str5 variable store the first 5.
            dsa_put_str_at(dsa_cell_at(s, pos, static_cast<uint64_t>(obs)), type, t.data(), std::min<size_t>(t.size(), type));
            continue;
        }
        // A number (one past the largest double is "."), ".", ".a" to
        // ".z"; any other text is ".".
        double x;
        if (num_text_to_double_opt(t.c_str(), &x, true)) x = missing_double(0);
        dsa_put_number(s, pos, static_cast<uint64_t>(obs), type, x);
    }
    return 0;
}

int on_vlabs(xml_doc *, xml_node *list)
{
    for (xml_node *c = list->child; c; c = c->next) {
        xml_attr *a = xml_attr_find(c, "name");
        if (!a) return missing_attr("name", "vallab");
        const std::string &name = a->value;
        // A label already in memory wins over the one in the file. The whole element is skipped
        // with a note, the load goes on, and the texts of the two are not merged.
        if (!name.empty() && vlab_find(name.c_str())) {
            text("(label " + name + " already defined)\n");
            continue;
        }
        if (int rc = name_from_file(name)) return rc;
        vlab_set *set = vlab_new_empty(name.c_str());
        if (!set) return 950;
        for (xml_node *e = c->child; e; e = e->next) {
            xml_attr *v = xml_attr_find(e, "value");
            if (!v) return missing_attr("value", "label");
            const std::string t = xml_node_text(e, 32000);
            // The value is a whole number of the long range, as xmlsave
            // writes it (an extended missing value by its code): a
            // fraction, a number beyond the range or a text that is no
            // number cannot carry a label and ends the load.
            const char *vt = v->value.c_str();
            char *end = nullptr;
            const double d = std::strtod(vt, &end);
            while (end && *end && std::strchr(" \t\r\n", *end)) ++end;
            // The range test is written as a negation so that a NaN, for which both comparisons
            // are false, is refused too. It must come before the cast to int32_t, which is
            // undefined for a value out of range. "7 " passes because trailing blanks were
            // skipped; "1.5" fails because it differs from its truncated value 1.
            if (end == vt || *end || !(d > -2147483648.0 && d < 2147483648.0) || d != std::trunc(d)) {
                err_print("may not label " + v->value.substr(0, 80) + "\n");
                return xmluse_error(106, name.c_str());
            }
            const int32_t key = static_cast<int32_t>(d);
            if (key == VLAB_CODE_DOT) continue;   // "." carries no label
            const double x = vlab_code_value(key);
            const int found = vlab_text(set, x, nullptr, 0, 0);
            // A value listed twice in the file keeps its first text.
            if (found >= 0) continue;
            // When the value is absent, found encodes the place to insert it as -(place) - 1, so
            // that place 0 can be told from a hit. A result of -3 gives -(-3 + 1), which is place
            // 2.
            vlab_set *next = vlab_put(set, -(found + 1), x, t.c_str());
            if (!next) return vlab.error == 134 ? err_report(134) : vlab.error;
            // The set may come back at another address after an insertion, so the following lookup
            // and insertion must use the returned pointer.
            set = next;
        }
    }
    return 0;
}

// The options that only spreadsheets read, each noted as ignored.
void note_ignored()
{
    // For code 113 xmluse_error only prints a note and returns 0, so its result can be dropped and
    // the load continues.
    const std::pair<bool, const char *> flags[] = {{xmluse_run.firstrow, "firstrow"},
                                                   {xmluse_run.missing, "missing"},
                                                   {xmluse_run.datestring, "datestring"},
                                                   {xmluse_run.nocompress, "nocompress"},
                                                   {xmluse_run.allstring, "allstring"}};
    for (const auto &f : flags)
        if (f.first) xmluse_error(113, f.second, "dta");
    if (!xmluse_run.sheet.empty()) xmluse_error(113, "sheet()", "dta");
    if (!xmluse_run.cells.empty()) xmluse_error(113, "cells()", "dta");
}

int register_dta(xml_doc *doc)
{
    // Shared by load_dta and xmluse_load_bytes, so a file and a block of memory are read by the
    // same rules. The order of this table is not the order of the calls, which follows the
    // elements in the document.
    const std::pair<const char *, xml_handler_fn> handlers[] = {
        {"header", on_header},          {"varlist", on_varlist}, {"srtlist", on_sortlist},
        {"fmtlist", on_formats},        {"lbllist", on_vlnames}, {"variable_labels", on_varlabels},
        {"expansion", on_chars},        {"o", on_obs},           {"value_labels", on_vlabs}};
    for (const auto &h : handlers)
        if (int rc = xml_on_element(doc, h.first, h.second)) return rc;
    return 0;
}

int load_dta(const char *file)
{
    note_ignored();
    xml_doc doc;
    int rc = register_dta(&doc);
    if (rc == 0) rc = xml_parse_file(file, &doc);
    xml_doc_free(&doc);
    if (rc) return rc;
    // on_obs stops a surplus of o elements as it happens, but a shortage shows only once parsing
    // is over: nobs of 5 with 4 elements read ends here with 610.
    if (xmluse_run.counter != xmluse_run.nobs) {
        err_print("malformed XML document\nfewer o elements than nobs\n");
        return xmluse_form_error();
    }
    // The name is set only after a complete load, because it also resets the count of changes and
    // the window title. A failed load must leave those alone.
    xml_dataset_name_set(file);
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    return 0;
}

// Reads the file in pieces ending after a ">" and looks for the marks of
// the two forms; 0 with the doctype set, 603 or 198.
int detect_doctype(const char *file)
{
    char path[PATH_BUF_SIZE];
    std::snprintf(path, sizeof path, "%s", file);
    const int fd = file_open(path, FOPEN_QUIET);
    if (fd == -1) return 1;  // Break while a FIFO waited for its writer
    if (fd < 0) {
        file_error_msg(file, "could not be opened");
        return 603;
    }
    std::string piece;
    // Stays -1 while no mark has been found. Break sets 1 and a match sets 0; if the file ends
    // with -1 still in place, the doctype is unrecognizable (198).
    int rc = -1;
    for (;;) {
        if (interp_poll_break()) {
            rc = 1;
            break;
        }
        char chunk[1024];
        const int64_t got = file_read_full(fd, chunk, sizeof chunk);
        if (got == -2) {
            rc = 1;
            break;
        }
        if (got <= 0) break;
        piece.append(chunk, static_cast<size_t>(got));
        // Only the bytes just read are searched for ">", as the earlier ones had none. Without
        // one, reading goes on so that a tag spread over several chunks is seen whole. At 64 MB (1
        // << 26) the piece is examined anyway, so a file without any ">" cannot take unlimited
        // memory.
        if (piece.find('>', piece.size() - static_cast<size_t>(got)) == std::string::npos && piece.size() < (1u << 26))
            continue;
        // The spreadsheet marks are tried first, so a piece that holds marks of both forms counts
        // as excel.
        if (piece.find("progid=\"Excel.Sheet\"") != std::string::npos ||
            piece.find("xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"") != std::string::npos) {
            xmluse_run.doctype = "excel";
            rc = 0;
        } else if (piece.find("<byteorder>") != std::string::npos || piece.find("<ds_format>") != std::string::npos) {
            xmluse_run.doctype = "dta";
            rc = 0;
        }
        if (rc == 0) break;
        piece.erase(0, piece.size() - 1);
    }
    file_close(fd);
    if (rc >= 0) return rc;
    return xmluse_error(115);
}

int read_options(syntax_ctx *sc, std::string *doctype)
{
    parse_ctx tok{};
    xmluse_run.firstrow = opt_switch(&tok, sc, "firstrow", 5, 0) != 0;
    xmluse_run.missing = opt_switch(&tok, sc, "missing", 4, 0) != 0;
    xmluse_run.allstring = opt_switch(&tok, sc, "allstring", 3, 0) != 0;
    xmluse_run.datestring = opt_switch(&tok, sc, "datestring", 4, 0) != 0;
    xmluse_run.nocompress = opt_find(&tok, sc, "nocompress", 6, false) != 0;
    char buf[129] = {};
    opt_string_arg(&tok, sc, "sheet", 5, buf, sizeof buf, 1);
    xmluse_run.sheet = buf;
    // The three string options share buf. Emptying it in between keeps the text of one from
    // showing up as the value of the next when that one was not given.
    buf[0] = '\0';
    opt_string_arg(&tok, sc, "cells", 4, buf, sizeof buf, 1);
    xmluse_run.cells = buf;
    buf[0] = '\0';
    opt_string_arg(&tok, sc, "doctype", 3, buf, sizeof buf, 1);
    *doctype = buf;
    // The names must match exactly, without abbreviation or change of case: "Excel" is refused
    // with 198.
    if (!doctype->empty() && *doctype != "dta" && *doctype != "excel") return xmluse_error(111, doctype->c_str());
    // This has to come last, because whatever the calls above have not taken is reported as an
    // option that is not allowed.
    return opt_report_leftover(&tok, sc);
}

}  // namespace

// Brings the dataset to exactly n observations: from 5 to 8 adds 3, from 5 to 2 drops the last 3.
// The mirror is reloaded even when the count already fits, but not when adding rows fails, in
// which case that error code is returned.
int xmluse_set_nobs(int64_t n)
{
    dsa_store *s = store();
    const int64_t have = static_cast<int64_t>(dsa_sys.mirror.N);
    if (n > have) {
        if (int rc = dsa_add_obs(s, n - have, 1)) return rc;
    } else if (n < have) {
        dsa_truncate_obs(s, static_cast<uint64_t>(n));
    }
    dsa_mirror_load(s);
    return 0;
}

// Makes name the dataset's file in both places that hold it, the macro S_FN and dataset_file_name,
// and counts the data as unchanged. A null name is treated as an empty one. The title is updated
// last, when the new values are in place.
void xml_dataset_name_set(const char *name)
{
    mac_store("S_FN", name ? name : "");
    str_copy_n(dataset_file_name, name ? name : "", sizeof dataset_file_name);
    data_changed_count() = 0;
    window_title_update(1);
}

// Prints the closing message for a file of the wrong form. The result is always 610, so callers
// print their specific message first and then return this call.
int xmluse_form_error()
{
    err_print_kmcl("{p 0 4 2}\nfile\nnot Korva format\n{p_end}\n");
    return 610;
}

// Turns an internal code from 100 to 116 into its message and the return code for the command.
// Malformed content gives 610, and a bad option or doctype gives 198. Codes 112, 113 and 116 are
// notes that return 0, so a caller that returns the result carries on as after a success. An
// unlisted code comes back unchanged without a message.
int xmluse_error(int code, const char *what, const char *where)
{
    const std::string w = what ? what : "";
    const std::string at = where ? where : "";
    switch (code) {
    case 100:
        err_print("data type of Excel column not consistent\n");
        disp_text_at(1, "specifying the missing option will import inconsistent values as missing data\n"
                        "while the allstring option will import all as strings\n");
        return xmluse_form_error();
    case 101:
        err_print("malformed XML document\n" + (what ? w + "\n" : std::string()));
        return xmluse_form_error();
    case 102:
        err_print("could not find " + (what ? w + " attribute" : std::string("attribute")) +
                  (where ? " in tag " + at : std::string()) + "\n");
        return xmluse_form_error();
    case 103:
        err_print("variable " + (what ? w + " " : std::string()) + "has no type\n");
        return xmluse_form_error();
    case 104:
        err_print(w + " is an invalid string type\n");
        return xmluse_form_error();
    case 105:
        err_print(w + " is an unknown type\n");
        return xmluse_form_error();
    case 106:
        err_print("could not set value label" + (what ? " for " + w : std::string()) + "\n");
        return xmluse_form_error();
    case 107:
        err_print("could not set display format for " + w + "\n");
        return xmluse_form_error();
    case 108:
        err_print("could not set variable label for " + w + "\n");
        return xmluse_form_error();
    case 109:
        err_print("could not convert plain text to XML-compatible text\n" + (what ? w + "\n" : std::string()));
        return 109;
    case 110:
        err_print("display format is too long\n");
        return xmluse_form_error();
    case 111:
        err_print("invalid DTD specification " + w + "\n");
        return 198;
    case 112:
        disp_text_at(1, "(excel sheet " + (what ? w + " " : std::string()) + "not found; no data loaded)\n");
        return 0;
    case 113:
        // Both texts are escaped because this line is printed as markup, where a brace inside them
        // would be taken for a directive.
        disp_kmcl_at(1, "{txt}({res}" + kmcl_escape(w) + "{txt} option ignored when using {res}" + kmcl_escape(at) +
                            "{txt} doctype)\n");
        return 0;
    case 114:
        err_print("invalid cell range\n");
        return 198;
    case 115:
        err_print((what ? w : std::string("unrecognizable")) + " XML doctype\n");
        return 198;
    case 116:
        disp_text_at(1, "(more " + w + " in requested cell range than in data)\n");
        return 0;
    default: return code;
    }
}

// Loads a document already in memory, with the form given by the caller instead of detected. No
// dataset is held here, so after a failure the data are cleared and what was there before does not
// come back. The dataset's file name is not set either.
int xmluse_load_bytes(const char *bytes, size_t n, bool excel)
{
    if (excel) {
        const int rc = xmluse_excel_bytes(bytes, n);
        if (rc) dataset_clear(1);
        return rc;
    }
    xml_doc doc;
    int rc = register_dta(&doc);
    if (rc == 0) rc = xml_parse_bytes(bytes, n, &doc);
    xml_doc_free(&doc);
    if (rc) dataset_clear(1);
    return rc;
}

int cmd_xmluse(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->using_setting = SYNTAX_REQUIRED;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse_using_rule(pc, sc)) return rc;
    parse_ctx tok{};
    // clear has to be taken before read_options runs, since that function ends by reporting the
    // options left over.
    const bool clear = opt_switch(&tok, sc, "clear", 5, 0) != 0;
    const bool data = dsa_sys.mirror.K > 0 || dsa_sys.mirror.N > 0;
    // Only observations call for clear. Three variables with no observations pass this test, and
    // the file is then added to them.
    if (dsa_sys.mirror.N > 0 && !clear) return err_report(18);
    // Wipes the options and counts of the previous run. It must come before read_options, which
    // fills the same structure.
    xmluse_run = xmluse_state{};
    std::string doctype;
    if (int rc = read_options(sc, &doctype)) return rc;
    xmluse_run.doctype_given = !doctype.empty();
    // The default extension is settled before using_name is copied below, so the later steps all
    // work with the completed name.
    if (path_default_ext(sc, "xml")) return err_report(7197);
    // With clear the file is read into a new empty dataset; otherwise it is
    // added to the variables in memory (which have no observations). Either
    // way what was in memory is as before when the load fails.
    dsa_held_dataset held;
    // From here on errors are kept in rc instead of being returned at once, so that control
    // reaches the restore or commit at the end. An early return would leave the hold open.
    if (int rc = dsa_hold_begin(&held, clear && data ? DSA_HOLD_EMPTY : DSA_HOLD_KEEP)) return rc;
    const std::string file = sc->using_name;
    xmluse_run.file = file;
    // Messages show the name as typed; the dataset's file is the absolute one.
    const std::string shown = path_typed_name(sc);

    int rc = 0;
    std::string local;
    // Only whether the file can be opened: without waiting, since a FIFO
    // would otherwise wait here for a writer that Break could not end.
    const int fd = file_local_path(file.c_str(), &local) ? file_open_flags(local.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    // Running out of file descriptors is told apart from a missing file, so that the user is not
    // told that an existing file was not found.
    if (fd < 0 && file_no_descriptor(errno)) {
        rc = file_open_failed(601, shown.c_str(), errno);
    } else if (fd < 0) {
        file_error_msg(shown.c_str(), "not found");
        rc = 601;
    } else {
        // The file is read twice, once to tell its form and once to load
        // it: a FIFO would give its data to the first reading alone and
        // then wait for another writer, and a device never ends.
        struct stat st {};
        // The type is asked of the open descriptor, not of the name, so the answer belongs to the
        // file that was just opened.
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        rc = regular ? detect_doctype(shown.c_str()) : file_not_regular(shown.c_str());
    }
    if (rc == 0) {
        if (!xmluse_run.doctype_given) {
            text("(using doctype(" + xmluse_run.doctype + ") for " + shown + ")\n");
            disp_flush();
        } else if (doctype != xmluse_run.doctype) {
            err_print("incompatible XML doctype\n");
            rc = 198;
        }
    }
    // detect_doctype sets either dta or excel when it returns 0, so the other branch can only mean
    // a spreadsheet.
    if (rc == 0) rc = xmluse_run.doctype == "dta" ? load_dta(file.c_str()) : xmluse_excel(file.c_str());
    if (rc)
        dsa_hold_restore(&held);
    else
        dsa_hold_commit(&held);
    return rc;
}
