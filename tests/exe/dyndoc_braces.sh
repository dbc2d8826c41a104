#!/usr/bin/env bash
# The messages of failing dynamic tags quote the document's text (an
# attribute word, a dd_version argument, a file, a display directive, a
# graph name) as it was written: braces in it are shown, not taken as
# directives of the output's markup; a message cut at its limit keeps whole
# characters of the quoted text.
source "$(dirname "$0")/lib/common.sh" "$1"

# Document line | message line shown under nostop.
python3 - <<'EOF2'
rows = [
    ('<<dd_do: "{hline 5}x">>', 'attribute {hline 5}x not valid in dd_do tag'),
    ('<<dd_do: "{stata erase x.dta}">>', 'attribute {stata erase x.dta} not valid in dd_do tag'),
    ('<<dd_graph: "{bf:x}">>', 'attribute {bf:x} not valid in dd_graph tag'),
    ('<<dd_graph: "' + '{' * 40 + '">>', 'attribute ' + '{' * 29 + '... not valid in dd_graph tag'),
    ('<<dd_version: {hline 3}>>', '{hline 3} invalid, dd_version requires a positive integer'),
    ('<<dd_include: {hline 4}.txt>>', 'tag dd_include failed to find file {hline 4}.txt'),
    ('A <<dd_display: {hline 2}>>', 'dd_display tag failed to display  {hline 2}'),
    ('<<dd_graph: graphname("{hline}")>>', 'dd_graph tag failed to export graph {hline}'),
]
with open("rows.txt", "w") as f:
    for line, message in rows:
        f.write(line + "\t" + message + "\n")
EOF2
printf 'program graph\nend\n_dyntext doc.txt, nostop\n' > run.do
n=0
while IFS=$'\t' read -r line message; do
    n=$((n + 1))
    printf '%s\n' "$line" > doc.txt
    "$korva" -q < run.do > screen.txt 2>&1
    check "row $n: $line" grep -qxF -- "$message" screen.txt
    [ $fail = 0 ] || { cat screen.txt; break; }
done < rows.txt

# A long dd_version argument of braces: the message is cut at its limit
# between two characters of the argument, never inside the markup that
# shows one.
printf '<<dd_version: %s>>\n' "$(printf '{%.0s' $(seq 200))" > doc.txt
"$korva" -q < run.do > screen.txt 2>&1
check "a cut message shows no broken markup" bash -c '! grep -q "{c" screen.txt'
check "a cut message ends in ..." grep -q '{{{\.\.\.' screen.txt
[ $fail = 0 ] || cat screen.txt
exit $fail
