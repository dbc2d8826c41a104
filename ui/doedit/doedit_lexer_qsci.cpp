// The command-language lexer behind the editing component.
#include "ui/doedit/doedit_lexer_qsci.h"

#include <Qsci/qsciscintilla.h>

namespace {

// Connects the host's lexer module to the editing component: the component asks for a range to be
// styled, the module turns its characters into one style byte each, and the bytes go back in one
// message. When folding is on, the module's folder then runs over the same range and reads those
// fresh styles, so colouring has to come first. The small functions here are the callbacks through
// which the folder reaches the editor, with the context pointer carrying the editor. Word lists
// must be set beforehand to influence the colouring.
struct FoldCtx {
    QsciScintilla *ed;
};

int style_at(void *ctx, int64_t pos)
{
    return (int)((FoldCtx *)ctx)->ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)pos);
}

int level_of(void *ctx, int64_t line)
{
    return (int)((FoldCtx *)ctx)->ed->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, (unsigned long)line);
}

void set_level(void *ctx, int64_t line, int level)
{
    ((FoldCtx *)ctx)->ed->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, (unsigned long)line, (long)level);
}

// Scintilla answers dflt when the property has not been set, so each caller's default decides the
// behaviour of an unconfigured editor.
int property_int(QsciScintilla *ed, const char *name, int dflt)
{
    return (int)ed->SendScintilla(QsciScintillaBase::SCI_GETPROPERTYINT, (unsigned long)(uintptr_t)name, (long)dflt);
}

}  // namespace

DoEditLexer::DoEditLexer(QObject *parent, const char *module) : QsciLexerCustom(parent)
{
    // The fallback keeps module_ usable for language() and styleBitsNeeded(), which dereference it
    // without a test.
    module_ = host_doedit_lexer_module(module);
    if (!module_)
        module_ = host_doedit_lexer_module("do");
}

const char *DoEditLexer::language() const { return module_->name; }

QString DoEditLexer::description(int style) const
{
    switch (style) {
    case DOLEX_DEFAULT: return QStringLiteral("Default");
    case 1: case 2: case 3: case 4: case 5: return QStringLiteral("Block comment %1").arg(style);
    case DOLEX_LINE_COMMENT: return QStringLiteral("Line comment");
    case DOLEX_STAR_COMMENT: return QStringLiteral("Comment line");
    case DOLEX_NUMBER: return QStringLiteral("Number");
    case DOLEX_KEYWORD: return QStringLiteral("Keyword");
    case DOLEX_STRING: return QStringLiteral("String");
    case DOLEX_OPERATOR: return QStringLiteral("Operator");
    case DOLEX_IDENTIFIER: return QStringLiteral("Identifier");
    case DOLEX_OPEN_AT_EOL: return QStringLiteral("Open at line end");
    case DOLEX_FUNCTION: return QStringLiteral("Function");
    case DOLEX_GLOBAL_MACRO: return QStringLiteral("Global macro");
    case DOLEX_LOCAL_MACRO: return QStringLiteral("Local macro");
    case DOLEX_COMPOUND_STRING: return QStringLiteral("Compound string");
    // Numbered from 1 for display: style 19 reads "Built-in function 1" and style 22 "Built-in
    // function 4".
    case 19: case 20: case 21: case 22: return QStringLiteral("Built-in function %1").arg(style - 18);
    // An empty description is how QScintilla is told that a style number is not in use.
    default: return QString();
    }
}

const char *DoEditLexer::keywords(int set) const
{
    // The component numbers its sets from 1.
    return set >= 1 && set <= 2 ? words_[set - 1] : nullptr;
}

// Sets count from 0 here but from 1 in keywords(), so the words stored as set 0 are returned for
// set 1. Text already coloured is not restyled by this call.
void DoEditLexer::setWordList(int set, const char *words)
{
    if (set < 0 || set > 1)
        return;
    words_[set] = words;
    host_doedit_word_list_set(lists_[set], words);
}

int DoEditLexer::setClassifier(int slot, doedit_word_test fn) { return host_doedit_lexer_set_classifier(slot, fn); }

void DoEditLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed || end <= start)
        return;
    const int64_t n = (int64_t)ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (end > n)
        end = (int)n;
    if (end <= start)
        return;
    // The pointer goes straight into the component's buffer and holds only while the text is
    // unchanged; styling and fold messages do not edit the text.
    const char *text = (const char *)ed->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER);
    if (!text)
        return;
    // The style before the range carries the state across its edge: when start lies inside a block
    // comment, that comment's style tells the module to continue it. At position 0 there is
    // nothing before, so the default 0 is used.
    const int init = start > 0 ? (int)ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)(start - 1)) : 0;
    const int64_t len = end - start;
    styles_.resize((size_t)len);
    const DoLexLists lists{&lists_[0], &lists_[1]};
    module_->colourise(text, n, start, len, init & 31, lists, styles_.data());
    ed->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)start, 0L);
    ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)len, (const char *)styles_.data());
    if (property_int(ed, "fold", 0) != 1)
        return;
    FoldCtx ctx{ed};
    DoFoldAccess acc;
    acc.styles = styles_.data();
    acc.style_at = style_at;
    acc.level_of = level_of;
    acc.set_level = set_level;
    acc.ctx = &ctx;
    acc.fold_comment = property_int(ed, "fold.comment", 0) != 0;
    acc.fold_compact = property_int(ed, "fold.compact", 1) != 0;
    acc.fold_at_else = property_int(ed, "fold.at.else", 0) != 0;
    // SCI_SETFOLDLEVEL stores (and notifies) only a level that changed.
    acc.store_skips_unchanged = true;
    const int64_t line = (int64_t)ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)start);
    // With every line shown a changed fold level needs no answer (a new
    // header starts expanded), so the component is spared the notification
    // of each one. A level change is reported as a fold and a marker change
    // together, and the component reports it when either is in the mask, so
    // both go out of it while the folder runs (it changes no markers).
    const bool all_shown = ed->SendScintilla(QsciScintillaBase::SCI_GETALLLINESVISIBLE) != 0;
    const long mask = ed->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    const long quiet = QsciScintillaBase::SC_MOD_CHANGEFOLD | QsciScintillaBase::SC_MOD_CHANGEMARKER;
    if (all_shown)
        ed->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, (unsigned long)(mask & ~quiet));
    // The folder must finish before the saved mask is put back, so an early return between the two
    // mask messages would leave the editor without fold notifications.
    module_->fold(text, n, start, len, init & 31, line, acc);
    if (all_shown)
        ed->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, (unsigned long)mask);
}
