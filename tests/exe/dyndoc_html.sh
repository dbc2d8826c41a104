#!/usr/bin/env bash
# Markdown to HTML from Kavu: the HTML that _dyndoc_tohtml() and
# _dyndoc_flexmark() write equals what cmark-gfm itself makes of the same
# file (raw HTML passed through; the second with the GitHub extensions); an
# existing output is kept unless replacing is asked; failures answer -1.
source "$(dirname "$0")/lib/common.sh" "$1"
[ -f "${JAVA_HOME:-/usr/lib/jvm/default-java}/lib/server/libjvm.so" ] || exit 77
command -v cmark-gfm > /dev/null || exit 77
has() { grep -qF -- "$1" "$2"; }

cat > doc.md <<'EOF'
# Results — été

Some *emphasis*, a <span class="k">raw span</span> and ~~gone~~ text.

| a | b |
|---|---|
| 1 | 2 |

<div>
block of HTML
</div>

- [x] done
- plain item, see https://example.org
EOF
cat > run.do <<'EOF'
kavu
_dyndoc_tohtml("doc.md", "plain.html")
_dyndoc_flexmark("doc.md", "gfm.html")
_dyndoc_tohtml("doc.md", "plain.html", 0), _dyndoc_flexmark("doc.md", "gfm.html", 0)
_dyndoc_tohtml("missing.md", "x.html"), _dyndoc_tohtml("doc.md", "nofolder/x.html")
_dyndoc_tohtml("doc.md", "doc.md"), _dyndoc_flexmark(1, "x.html")
end
EOF
"$korva" -q < run.do > out.txt 2>&1
cmark-gfm --unsafe doc.md > want_plain.html
cmark-gfm --unsafe -e table -e strikethrough -e autolink -e tasklist doc.md > want_gfm.html
check "CommonMark output equals cmark-gfm's" cmp -s want_plain.html plain.html
check "GitHub-flavoured output equals cmark-gfm's" cmp -s want_gfm.html gfm.html
check "raw HTML passed through" has '<span class="k">raw span</span>' plain.html
check "table made by the extension" has "<table>" gfm.html
check "both converters answer 0" grep -qE "^  0$" out.txt
check "existing outputs kept without replace" grep -qE "^  1 +\| +-1 +-1 +\|" out.txt
check "missing input, no folder: -1" grep -qE "^  1 +\| +-1 +-1 +\|" out.txt
check "same file or a number: -1 and no error" bash -c '! grep -q "^r(" out.txt'
check "input left as it was" has "# Results" doc.md
# The child process of each conversion is reaped by the runtime's own
# thread: nothing is reported on the way.
check "no Java error reported" bash -c '! grep -q "Exception\|Error" out.txt'
check "no temporary file left" bash -c '! ls -a | grep -q "korva-html"'
[ $fail = 0 ] || cat out.txt
exit $fail
