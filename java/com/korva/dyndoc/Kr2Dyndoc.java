package com.korva.dyndoc;

/**
 * A dynamic document's Markdown to HTML: CommonMark with raw HTML passed
 * through. reserved is not used; replace 0 keeps an existing output file
 * (answer -6).
 */
public final class Kr2Dyndoc {
    private Kr2Dyndoc() {}

    public static int filetoHTML(String in, String out, int reserved, int replace) {
        return MarkdownRunner.convert(in, out, replace);
    }
}
