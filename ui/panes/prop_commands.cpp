// The Properties pane's command lines.
#include "ui/panes/prop_commands.h"

#include <cstdlib>

#include "include/korva/host/format.h"
#include "include/korva/host/language.h"
#include "include/korva/host/quote.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/notes/note_lines.h"

namespace {

// Turns one edited property into one command line. A builder trims what may be trimmed, checks the
// value, and then either writes the line to out and returns 0, or has the reason shown in a box
// and returns 198. Some builders clear out before the check and others leave it as it was, so a
// caller has to go by the return value and not by an empty out. Nothing is submitted here.
std::string trim(const std::string &s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Returns the code itself, so that a builder can show the reason and leave in one statement.
int refuse(QWidget *owner, const std::string &text)
{
    gui_msgbox(GUI_MB_ERROR, owner, text.c_str(), nullptr, nullptr);
    return 198;
}

bool type_ok(const std::string &type, bool strings)
{
    if (!strings)
        return type == "float" || type == "double" || type == "long" || type == "int" || type == "byte";
    if (type == "str" || type == "strL")
        return true;
    // Four to seven characters leave one to four digits after "str", which keeps the number well
    // inside a long: "str2045" goes on to the range test, "str12045" stops here.
    if (type.size() < 4 || type.compare(0, 3, "str") != 0 || type.size() > 7)
        return false;
    for (size_t i = 3; i < type.size(); ++i)
        if (!std::isdigit((unsigned char)type[i]))
            return false;
    const long n = std::strtol(type.c_str() + 3, nullptr, 10);
    // A leading zero is refused even when the number fits, so "str010" fails while "str10" passes.
    return n >= 1 && n <= 2045 && type[3] != '0';
}

}  // namespace

int prop_cmd_rename(QWidget *owner, const std::string &old_name, const std::string &new_name, std::string *out)
{
    const std::string name = trim(new_name);
    // The name goes into the line unquoted, so it has to pass the name rule before the line is
    // built.
    if (host_name_rule_var(name.c_str()) != HOST_NAME_OK)
        return refuse(owner, name + " invalid name");
    *out = "rename " + old_name + " " + name;
    return 0;
}

int prop_cmd_label_variable(QWidget *owner, const std::string &name, const std::string &label, std::string *out)
{
    out->clear();
    std::string quoted;
    // The label is not trimmed, as blanks at its ends are part of what was typed.
    if (host_quote_text(label, quoted) != 0)
        return refuse(owner, host_quote_refusal());
    *out = "label variable " + name + " " + quoted;
    return 0;
}

int prop_cmd_recast(QWidget *owner, const std::string &list, const std::string &type, bool strings,
                    std::string *out)
{
    const std::string t = trim(type);
    if (!type_ok(t, strings))
        return refuse(owner, t + " invalid storage type");
    *out = "recast " + t + " " + trim(list);
    return 0;
}

int prop_format_word(const std::string &format, std::string *out)
{
    return host_quote_escape_text(format, *out) == 0 ? 0 : 198;
}

int prop_cmd_format(QWidget *owner, const std::string &list, const std::string &format, bool strings,
                    std::string *out)
{
    out->clear();
    const std::string f = trim(format);
    // The kind passed on is 2 for strings and 1 for numbers, and a result other than zero means
    // refused.
    if (f.empty() || host_fmt_parse(f.c_str(), strings ? 2 : 1, nullptr))
        return refuse(owner, f + " invalid format");
    // The escaped format goes to a local first, so that out stays empty when the escaping is
    // refused.
    std::string word;
    if (prop_format_word(f, &word) != 0)
        return refuse(owner, host_quote_refusal());
    *out = "format " + word + " " + trim(list);
    return 0;
}

int prop_cmd_label_values(QWidget *owner, const std::string &list, const std::string &name, std::string *out)
{
    const std::string n = trim(name);
    // An empty name skips the name rule, because it stands for detaching: the list "a b " then
    // gives "label values a b".
    if (!n.empty() && host_name_rule_label(n.c_str()) != HOST_NAME_OK)
        return refuse(owner, n + " invalid name");
    *out = "label values " + trim(list);
    if (!n.empty())
        *out += " " + n;
    return 0;
}

int prop_cmd_note(QWidget *owner, const std::string &owner_name, int note, const std::string &text, std::string *out)
{
    out->clear();
    // Only a note that has a number can be dropped; note 0 with an empty text goes on to
    // notes_set_line.
    if (note > 0 && text.empty()) {
        *out = "notes drop " + owner_name + " in " + std::to_string(note);
        return 0;
    }
    if (notes_set_line(owner_name, note, text, out) != 0) {
        gui_unquotable_text_box(owner, text);
        return 198;
    }
    return 0;
}

int prop_cmd_label_data(QWidget *owner, const std::string &label, std::string *out)
{
    out->clear();
    std::string quoted;
    if (host_quote_text(label, quoted) != 0)
        return refuse(owner, host_quote_refusal());
    *out = "label data " + quoted;
    return 0;
}
