package com.korva.dyndoc;

/**
 * Markdown to HTML with the GitHub extensions (tables, strike-through,
 * autolinks, task lists) and raw HTML passed through; replace 0 keeps an
 * existing output file (answer -6).
 */
public final class Kr2Flexmark {
    private Kr2Flexmark() {}

    public static int filetoHTML(String in, String out, int replace) {
        return MarkdownRunner.convert(in, out, replace, "table", "strikethrough", "autolink", "tasklist");
    }
}
