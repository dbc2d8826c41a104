#!/usr/bin/env bash
# PostScript pages of translate read back with ghostscript: the text on the
# page equals the rendered lines, the page set-up of the default settings,
# the escapes of string text, pages too short for the pager, and printer
# files. No printer is needed: the CUPS server named does not exist.
source "$(dirname "$0")/lib/common.sh" "$1"
export CUPS_SERVER="$work/no-cups.sock"
command -v gs > /dev/null || { echo "FAILED: ghostscript (gs) is not installed"; exit 1; }
pstext() { gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- "$1" 2> gs.err; }

printf '{com}. display 1\n{res}x(1)\\ caf\303\251\n{txt}{hline 3}{c +}\n' > a.kmcl
printf 'plain {braces} line\n' > b.log
printf '{res}{title:Options}\n{txt}{cmdab:gr:aph}\n' > title.kmcl
{ for i in $(seq 1 130); do printf 'line %d\n' "$i"; done; } > long.log
printf 'a\nb\nc\nd\ne\n' > five.log
# Bytes that are not UTF-8, a control byte and string delimiters on a line.
printf 'caf\351 (open\001) back\\slash \377\300\257 end\nnext line\n' > bad.log
cat > job.do <<'DO'
translate a.kmcl a.ps, logo(off) header(off)
translate title.kmcl title.ps, logo(off) header(off)
translate b.log b.ps
translate long.log big.ps, translator(txt2ps) fontsize(80) logo(off) header(off)
translate five.log tall.ps, translator(txt2ps) fontsize(700) logo(off) header(off)
translate a.kmcl p.prn, logo(off) header(off)
translate a.kmcl __PRINT
display "print rc " _rc
capture noisily translate a.kmcl __PRINT
display "print rc " _rc
DO
printf 'translate bad.log bad.ps, translator(txt2ps) logo(off) header(off) user("u\351(") projecttext(")p")\n' >> job.do
"$korva" -q < job.do > out.txt 2>&1
check "the runs report their files" grep -q "(file a.ps written in PostScript format)" out.txt
check "__PRINT without a CUPS destination" grep -q "could not initialize printer" out.txt
check "__PRINT return code 693" grep -q "print rc 693" out.txt

# The page set-up of the defaults: 72 lines of 9 points under a 1-inch top
# margin on a letter page; the header two lines below 792 points.
check "first page start" grep -q $'^72 792 2 line sub moveto\r$' a.ps
check "first baseline" grep -q $'^72 720 1 line sub moveto\r$' a.ps
check "escaped string" grep -qF '(x\(1\)\\ caf\351) show ' a.ps
check "box characters" grep -qF 'dash dash dash plus ' a.ps
# The page draws underlines: a title is underlined, not ruled on a line of
# its own, and an abbreviation is underlined with the rest highlighted.
check "title underlined" grep -qF 'results bf (Options) show bs bs bs bs bs bs bs clear' title.ps
check "title without a rule line" bash -c '! grep -q "^dash dash" title.ps'
check "abbreviation underlined" grep -qF 'hilite bf (gr) show bs bs clear' title.ps
check "rest of the abbreviation highlighted" grep -qF 'hilite bf (aph) show ' title.ps
check "one page" grep -q $'^%%Pages: 1\r$' a.ps
# Every line ends in CR LF but the first lines of the box procedures,
# which a bare LF separates.
grep -v $'\r$' a.ps | grep -vE $'^(/[a-z]+ \\{|\t(cp|/y0 exch def|/x0 exch def|/fsize 9 def|/fwidth 0.600000 def))$' > bare.txt
check "CR LF line ends" test ! -s bare.txt
text=$(pstext a.ps | tr -d '\r' | sed 's/ *$//; s/^ *//')
check "gs reads a.ps" test ! -s gs.err
# The box characters are strokes, not text; the command number stands in
# the left margin.
check "gs text is the rendered lines" test "$text" = $'1 . display 1\nx(1)\\ café'

# A plain log keeps its braces.
check "braces of a plain log" bash -c "pstext() { gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- \"\$1\"; }; pstext b.ps | grep -qF 'plain {braces} line'"

# A font size that leaves 12 lines or fewer a page: the pager makes no
# pages, the writer opens them itself, as many lines each as the page holds
# (8 of 80 points; one when not one line fits between the margins), and
# ends the last. Every line lies on its page.
check "short pages: no newpage operator" bash -c '! grep -q newpage big.ps'
check "short pages: pages of the grid's 8 lines" grep -q $'^%%Pages: 17\r$' big.ps
# pages_inked_above FILE N LOW: FILE has N pages, each inked only above LOW
# points from the bottom of the page.
pages_inked_above() {
  local lows
  lows=$(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox "$1" 2>&1 | awk '/^%%BoundingBox/ {print $3}')
  test "$(grep -c . <<< "$lows")" = "$2" && awk -v low="$3" '$1 <= low {bad = 1} END {exit bad}' <<< "$lows"
}
check "short pages: every line above the page's bottom" pages_inked_above big.ps 17 36
check "a line taller than the grid: a page each" grep -q $'^%%Pages: 5\r$' tall.ps
check "a line taller than the grid: each on its page" pages_inked_above tall.ps 5 0
check "short pages: showpage before the trailer" bash -c "tr -d '\r' < big.ps | grep -B1 '^%%Trailer' | head -1 | grep -qx 'stroke showpage'"
pstext big.ps > big.txt
check "gs reads the short pages" test ! -s gs.err
check "gs sees all lines" bash -c 'grep -c "line [0-9]" big.txt | grep -qx 130'

# A byte that is not part of a UTF-8 character shows as a question mark;
# the rest of its line stays, a control byte goes as an octal escape, and
# the same holds for the user and project texts (Ghostscript passes the
# control byte through as it is).
check "undecodable bytes: octal escape of the control byte" grep -qF '\(open\001\)' bad.ps
badtext=$(pstext bad.ps | tr -d '\r' | sed 's/ *$//; s/^ *//')
check "gs reads bad.ps" test ! -s gs.err
check "undecodable bytes: the line kept" test "$badtext" = $'User: u?(\nProject: )p\ncaf? (open\001) back\\slash ??? end\nnext line'

# Printing to a file writes the same PostScript pages.
check "printer file is PostScript" bash -c 'head -1 p.prn | grep -q "^%!PS-Adobe-2.0"'
check "gs reads the printer file" bash -c "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- p.prn | grep -qF 'x(1)\\ café'"
exit $fail
