#!/usr/bin/env bash
# Dynamic documents run by _dyntext into a plain-text log: ordinary text
# copied, dd_do blocks run with their attributes (results hidden, prompts,
# quietly), the command reader's continuation, tabs, ";" mode and comments,
# dd_display inline, dd_ignore copied verbatim, dd_version, dd_include (also
# along the ado path, every byte copied), dd_skip_if/else/end; tag errors
# shown with their return codes under nostop and ending the run without it,
# a failing inline tag keeping the rest of its line;
# a command or a line too long for the command buffer ends the run with 1000.
source "$(dirname "$0")/lib/common.sh" "$1"
# The text written between the _dyntext line and the log close line.
body() { sed -n '/^\. _dyntext/,/\. log close$/p' "$1" | sed '1d' | sed '$s/\. log close$//' | sed '${/^$/d}'; }

mkdir ado
printf 'from the ado path\n' > ado/fromado.txt
printf 'included line\n<<dd_display: 5>> not processed\n' > inc.txt
printf 'a\0b\n' > zero.txt
cat > doc1.txt <<'EOF'
Title
Two words <<dd_display: 2*21>> then <<dd_di:"xy">> end.
<<dd_do: noout>>
display "no result"
<</  dd_do>>
<<dd_do: qui>>
display "hidden"
<</dd_do>>
<<dd_do: prom nocommands>>
display "no echo"
<</dd_do>>
<<dd_do>>
display "three" ///
  " slashes"
display	"tab"
#delimit ;
display
  "joined" ;
#delimit cr
display "/* kept */" /* a /* nested */ comment */
<</dd_do>>
<<dd_ignore>>
<<dd_display: 3>> copied
<</dd_ign>>
<<dd_version: 1>>
<<dd_version: 1abc>>
<<dd_include: inc.txt>>
<<dd_inc: fromado.txt>>
<<dd_include: zero.txt>>
<<dd_skip_if: 2 > 1>>
skipped
<<dd_skip_else>>
else shown
<<dd_skip_end>>
<<dd_skip_if: 1 > 2>>
shown
<<dd_skip_else>>
else skipped
<<dd_skip_end>>
last line without its line end
EOF
printf 'the end' >> doc1.txt
cat > run1.do <<EOF
sysdir set PERSONAL "$work/ado/"
log using out1.txt, text replace
_dyntext doc1.txt
log close
EOF
"$korva" -q < run1.do > screen1.txt 2>&1
body out1.txt > got1.txt
printf 'Title\nTwo words 42 then xy end.\n' > want1.txt
cat >> want1.txt <<'EOF'
. display "no result"

. 
no echo

. display "three" ///
>   " slashes"
three slashes

. display "tab"
tab

. #delimit ;
delimiter now ;
. display
>   "joined" ;
joined

. #delimit cr
delimiter now cr
. display "/* kept */" /* a /* nested */ comment */
/* kept */

. 
<<dd_display: 3>> copied
included line
<<dd_display: 5>> not processed
from the ado path
EOF
printf 'a\0b\nelse shown\nshown\nlast line without its line end\nthe end\n' >> want1.txt
check "a document with blocks, inline tags, includes and skips" diff -u --text want1.txt got1.txt

# --- errors --------------------------------------------------------------------
python3 - <<'EOF'
open("doc2.txt", "w").write("""before
<<dd_do: pr>>
<<dd_do: q>>
<<dd_do: quietly  nocommands>>
<<dd_version: 2>>
<<dd_version: 0>>
<<dd_version: abc>>
<<dd_version:>>
<<dd_ignore: x>>
<<dd_include: nosuch.txt>>
<<dd_include>>
a <<dd_display>> b
c <<dd_display: """ + "x" * 2049 + """>> d
e <<dd_graph: height(1000)>> f
g <<dd_graph: foo>> h
i <<dd_display: nosuchvar>> j
<<dd_do:>>
<</dd_d>>
display "still in the block"
<</dd_do>>
after
""")
EOF
cat > run2.do <<'EOF'
log using out2.txt, text replace
_dyntext doc2.txt, nostop
log close
EOF
"$korva" -q < run2.do > screen2.txt 2>&1
cat > want2.txt <<'EOF'
attribute pr not valid in dd_do tag
r(198);
attribute q not valid in dd_do tag
r(198);
attribute  not valid in dd_do tag
r(198);
dd_version: 2 is newer than this Korva's dyndoc_version 1
r(9);
0 invalid, dd_version requires a positive integer
r(9);
abc invalid, dd_version requires a positive integer
r(9);
dd_version requires a positive integer
r(9);
tag dd_ignore does not allow attributes
r(198);
tag dd_include failed to find file nosuch.txt
r(601);
tag dd_include requires a file
r(198);
dd_display tag requires display directive
r(198);
display directive can not be longer than 2048 bytes
r(198);
attribute height requires a positive integer less than 1000
r(198);
attribute foo not valid in dd_graph tag
r(198);
nosuchvar not found
dd_display tag failed to display  nosuchvar
r(111);
< is not a valid command name
r(199);
still in the block
EOF
body screen2.txt | grep -v -e '^\. ' -e '^$' > got2.txt
check "tag errors under nostop: message, return code, and on" diff -u want2.txt got2.txt
# The document's own text keeps its place around the errors.
body out2.txt > log2.txt
check "text before the errors" grep -qx "before" log2.txt
check "text after the errors" grep -qx "after" log2.txt
check "a bad tag line is written before its message" grep -qx "<<dd_do: pr>>" log2.txt
check "a failed dd_graph tag is written before its message" grep -qx "e <<dd_graph: height(1000)>>" log2.txt

# Every failing inline tag under nostop, one row each: the text before the
# tag, the message with its return code, then the rest of the line (a
# failed dd_graph tag is written too, on its own line). A dd_display tag
# without its directive keeps the text around it as the others do; a
# second tag on the line is still processed; inside a dd_do block the same.
python3 - <<'EOF'
rows = [("D1", "<<dd_display>>"), ("D2", "<<dd_di>>"),
        ("D3", "<<dd_display: " + "x" * 2049 + ">>"),
        ("D4", "<<dd_display: nosuchvar>>"), ("D5", "<<dd_display: %9.2f nosuchvar>>"),
        ("G1", "<<dd_graph: foo>>"), ("G2", "<<dd_graph: height(0)>>"),
        ("G3", "<<dd_graph: width(1000)>>"), ("G4", "<<dd_graph: graphname()>>"),
        ("G5", "<<dd_graph>>")]
lines = ["%s before %s after" % r for r in rows]
lines += ["M1 <<dd_display>> mid <<dd_display: 6*7>> after",
          "M2 <<dd_graph: foo>> mid <<dd_display>> after",
          "<<dd_do>>", "B1 before <<dd_display>> after", "B2 before <<dd_graph: foo>> after",
          "<</dd_do>>", "end"]
open("doc6.txt", "w").write("\n".join(lines) + "\n")
EOF
printf 'log using out6.txt, text replace\n_dyntext doc6.txt, nostop\nlog close\n' > run6.do
"$korva" -q < run6.do > screen6.txt 2>&1
cat > want6.txt <<'EOF'
D1 before dd_display tag requires display directive
r(198);
 after
D2 before dd_display tag requires display directive
r(198);
 after
D3 before display directive can not be longer than 2048 bytes
r(198);
 after
D4 before nosuchvar not found
dd_display tag failed to display  nosuchvar
r(111);
 after
D5 before nosuchvar not found
dd_display tag failed to display  %9.2f nosuchvar
r(111);
 after
G1 before <<dd_graph: foo>>
attribute foo not valid in dd_graph tag
r(198);
 after
G2 before <<dd_graph: height(0)>>
attribute height requires a positive integer less than 1000
r(198);
 after
G3 before <<dd_graph: width(1000)>>
attribute width requires a positive integer less than 1000
r(198);
 after
G4 before <<dd_graph: graphname()>>
attribute graphname requires a graph window name
r(198);
 after
G5 before <<dd_graph>>
dd_graph tag failed to export graph 
r(601);
 after
M1 dd_display tag requires display directive
r(198);
 mid 42 after
M2 <<dd_graph: foo>>
attribute foo not valid in dd_graph tag
r(198);
 mid dd_display tag requires display directive
r(198);
 after
. B1 before <<dd_display>> after
B1 before dd_display tag requires display directive
r(198);
 after
. B2 before <<dd_graph: foo>> after
B2 before <<dd_graph: foo>>
attribute foo not valid in dd_graph tag
r(198);
 after. 
end
EOF
body out6.txt > got6.txt
check "every failing inline tag keeps the text around it" diff -u want6.txt got6.txt

# Without nostop the first error ends the run with its code.
printf 'one\n<<dd_version: 2>>\nnever\n' > doc3.txt
cat > run3.do <<'EOF'
log using out3.txt, text replace
capture noisily _dyntext doc3.txt
display "rc=" _rc
log close
EOF
"$korva" -q < run3.do > screen3.txt 2>&1
check "a stopping error: its code" grep -qx "rc=9" screen3.txt
check "a stopping error: its message once" test "$(grep -c "is newer than" screen3.txt)" = 1
check "a stopping error: the rest is not processed" bash -c '! grep -q never out3.txt'

# A command, or a line of text, too long for the command buffer ends the run
# with 1000 after "input too long" (the rest of the document is not dropped
# in silence).
python3 - <<'EOF'
big = "x" * 2000000
open("doc4.txt", "w").write("<<dd_do>>\ndisplay \"" + big + "\"\n<</dd_do>>\nnever\n")
open("doc5.txt", "w").write(big + "\nnever\n")
EOF
for d in doc4 doc5; do
    printf 'log using %s.log, text replace\ncapture noisily _dyntext %s.txt\ndisplay "rc=" _rc\nlog close\n' $d $d > run4.do
    "$korva" -q < run4.do > screen_$d.txt 2>&1
    check "$d: input too long" grep -qx "input too long" screen_$d.txt
    check "$d: return code 1000" grep -qx "rc=1000" screen_$d.txt
    check "$d: the rest is not processed" bash -c "! grep -q never $d.log"
done

[ $fail = 0 ] || { cat screen1.txt got1.txt screen2.txt got2.txt screen3.txt got6.txt; }
exit $fail
