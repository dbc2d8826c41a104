#!/usr/bin/env bash
# The image file names and graph names of dd_graph tags come from the
# document: they reach the graph export command as themselves or not at
# all. A name with a macro reference, a quote or a parenthesis, or a path
# that no command line carries whole, is refused with r(198) and nothing
# runs; other paths arrive as one string token, double quotes and all. A
# recording program stands in for the export command.
source "$(dirname "$0")/lib/common.sh" "$1"
[ -f "${JAVA_HOME:-/usr/lib/jvm/default-java}/lib/server/libjvm.so" ] || exit 77

# Tag | command the export program receives ("-" none) | document text.
cat > rows.txt <<'EOF2'
saving(fig1)|graph export "fig1.svg",  as(svg)|<img src="fig1.svg" >
saving("two words")|graph export "two words.svg",  as(svg)|<img src="two%20words.svg" >
saving(a\"b.svg)|graph export `"a"b.svg"',  as(svg)|<img src="a%22b.svg" >
saving(a\\b.svg)|graph export "a\b.svg",  as(svg)|<img src="a%5Cb.svg" >
graphname(g1) replace|graph export "g1.svg", name(g1) as(svg)replace|<img src="g1.svg" >
saving(a$USER.svg)|-|dd_graph tag failed to export graph 
saving("x`=1+1'.svg")|-|dd_graph tag failed to export graph 
basepath(d$USER) saving(f.svg)|-|dd_graph tag failed to export graph 
graphname(g$USER)|-|dd_graph tag failed to export graph g$USER
graphname("g1), as(pdf")|-|dd_graph tag failed to export graph g1), as(pdf
graphname("a b")|-|dd_graph tag failed to export graph a b
graphname("g`x")|-|dd_graph tag failed to export graph g`x
EOF2
cat > run.do <<'EOF2'
global USER injected
program graph
    tempname fh
    file open `fh' using cmds.txt, write replace text
    file write `fh' `"graph `macval(0)'"' _n
    file close `fh'
end
quietly log using out.txt, text replace nomsg
_dyntext doc.txt, nostop
quietly log close
EOF2
n=0
while IFS='|' read -r tag cmd text; do
    n=$((n + 1))
    rm -f cmds.txt out.txt
    printf 'T <<dd_graph: %s>>\n' "$tag" > doc.txt
    "$korva" -q < run.do > screen.txt 2>&1
    if [ "$cmd" = - ]; then
        check "row $n ($tag): nothing run" test ! -e cmds.txt
        check "row $n ($tag): r(198)" grep -qxF 'r(198);' out.txt
    else
        check "row $n ($tag): the command" test "$(tr -d '\r' < cmds.txt 2>/dev/null)" = "$cmd"
    fi
    check "row $n ($tag): the document text" grep -qF -- "$text" out.txt
    [ $fail = 0 ] || { cat out.txt; cat cmds.txt 2>/dev/null; break; }
done < rows.txt
exit $fail
