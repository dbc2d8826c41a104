// The do-file editor over a 100,000-line do-file: opening it (read, set
// into the editing component, styled and folded, the line-number margin
// sized; once with every line styled, once as the window first shows it)
// against a raw read of the file and a setText into a plain component shown
// once; and re-styling the whole text against a hand loop that
// classifies the same bytes (words looked up in the same command list).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/winhost/doedit/doedit_lexer.h"
#include "ui/doedit/doedit_settings.h"
#include "kernel/winhost/doedit/doedit_words.h"
#include "ui/doedit/doedit_document.h"
#include "ui/doedit/doedit_view.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

namespace {

using SB = QsciScintillaBase;

std::string make_dofile(int lines)
{
    static const char *const shapes[] = {
        "* a comment line about the data\n",
        "program define stats_%d\n",
        "    syntax varlist [if] [in], [Detail]\n",
        "    foreach v of local varlist {\n",
        "        quietly summarize `v' `if' `in', detail\n",
        "        display \"mean of `v' is \" %9.2f r(mean) // the mean\n",
        "        local total = `total' + r(N) * 1.5e3\n",
        "    }\n",
        "end\n",
        "generate double y%d = ln(x + 1) / sqrt(abs(z)) if !missing(x)\n",
        "regress y x1 x2 x3, vce(robust) /* fit the model */\n",
        "global path \"${root}/data/file.dta\"\n",
    };
    std::string out;
    out.reserve((size_t)lines * 48);
    char buf[256];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(buf, sizeof buf, shapes[i % 12], i);
        out += buf;
    }
    return out;
}

// The hand loop: each byte given a class, words looked up in the command
// list as they end.
size_t hand_classify(const char *p, size_t n, const DoWordList &words, std::vector<unsigned char> &out)
{
    out.resize(n);
    size_t hits = 0, w = 0;
    bool in_word = false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = (unsigned char)p[i];
        const bool word = dolex_is_word_char(c);
        if (word && !in_word) {
            w = i;
            in_word = true;
        } else if (!word && in_word) {
            in_word = false;
            const bool kw = words.Contains(std::string_view(p + w, i - w));
            hits += kw;
            std::memset(out.data() + w, kw ? 9 : 13, i - w);
        }
        out[i] = dolex_is_operator(c) ? 12 : c == '"' ? 10 : 0;
    }
    return hits;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!std::getenv("KORVA_PREFS") && dir.isValid())
        setenv("KORVA_PREFS", (dir.path() + "/settings").toUtf8().constData(), 1);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    bench_print_load();
    const std::string text = make_dofile(lines);
    const QString path = dir.path() + "/big.do";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(text.data(), (qint64)text.size());
    }
    std::printf("%d lines, %zu bytes\n", lines, text.size());
    DoEditorSettings::Instance();

    // The baseline: the raw read and setText into a plain component.
    const double raw = best_time(5, [&] {
        QsciScintilla plain;
        plain.resize(800, 600);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray b = f.readAll();
        plain.SendScintilla(SB::SCI_SETTEXT, 0UL, b.constData());
        (void)plain.grab();
    });
    long levels_seen = 0;
    const double open = best_time(3, [&] {
        DoEditView view;
        view.resize(800, 600);
        DoEditDocument doc(&view);
        view.OnInitialUpdate();
        doedit_frame_loading = true;
        doc.OnOpenDocument(path);
        doedit_frame_loading = false;
        view.UpdateLineNumberMargin();
        view.Send(SB::SCI_COLOURISE, 0, -1);
        levels_seen = view.Send(SB::SCI_GETFOLDLEVEL, 1) & 0x2000;
    });
    print_ratio("open, every line styled+folded", open, raw, "read + setText");
    {
        // Where the open's time goes.
        auto t0 = std::chrono::steady_clock::now();
        DoEditView view;
        view.resize(800, 600);
        DoEditDocument doc(&view);
        view.OnInitialUpdate();
        const double made = seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        doedit_frame_loading = true;
        doc.OnOpenDocument(path);
        doedit_frame_loading = false;
        view.UpdateLineNumberMargin();
        const double read = seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        view.Send(SB::SCI_COLOURISE, 0, -1);
        const double styled = seconds_since(t0);
        std::printf("  (view made %.3f s, file read and set %.3f s, every line styled and folded %.3f s)\n", made,
                    read, styled);
    }
    // As a window opens it: the component styles and folds what it shows
    // first, the rest as it comes into view.
    const double shown = best_time(3, [&] {
        DoEditView view;
        view.resize(800, 600);
        DoEditDocument doc(&view);
        view.OnInitialUpdate();
        doedit_frame_loading = true;
        doc.OnOpenDocument(path);
        doedit_frame_loading = false;
        view.UpdateLineNumberMargin();
        (void)view.grab();
    });
    print_ratio("open, first screen shown", shown, raw, "read + setText");
    std::printf("  (header flag on line 2: %s; under 0.5 s: %s)\n", levels_seen ? "yes" : "no",
                open < 0.5 ? "yes" : "no");

    DoEditView view;
    view.resize(800, 600);
    DoEditDocument doc(&view);
    view.OnInitialUpdate();
    doc.OnOpenDocument(path);
    view.Send(SB::SCI_COLOURISE, 0, -1);
    const double restyle = best_time(9, [&] {
        // Styled from the start again: every byte coloured, every line
        // folded.
        view.Send(SB::SCI_STARTSTYLING, 0, 0);
        view.Send(SB::SCI_COLOURISE, 0, -1);
    });
    const DoWordList words(doedit_command_words);
    std::vector<unsigned char> styles;
    size_t hits = 0;
    const double hand = best_time(9, [&] { hits = hand_classify(text.data(), text.size(), words, styles); });
    print_ratio("re-style the whole text", restyle, hand, "hand classify loop");
    std::printf("  (%zu keywords in the hand loop)\n", hits);
    return 0;
}
