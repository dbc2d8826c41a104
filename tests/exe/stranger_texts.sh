#!/usr/bin/env bash
# A stranger's texts, by every route they reach a command: a name or an
# argument on the command line (korva and korva-gui, a file of any ending,
# a do-file named without its ending, the arguments after the do-file), and
# the texts that come with a dataset or a database (notes, the time-series
# declaration and a date format, variable labels, value labels in an
# estimation table and as equation names, a Haver series' description).
# Each row of the
# table is a route, each column a payload; a cell holds when no file
# "pwned" was written and the command either worked on the text as data
# (the text arrived whole) or refused it with the rule's message.
source "$(dirname "$0")/lib/common.sh" "$1"
gui="$(dirname "$korva")/korva-gui"
unset DISPLAY
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

payloads=(
  '"'"'"' + string(filewrite("pwned","x")) + `"'
  'm`=filewrite("pwned","x")'"'"
  '$(touch pwned)'
  'a$S_DATE`=filewrite("pwned","x")'"'"' b'
  $'a\rshell touch pwned #'
  $'a\nshell touch pwned #'
  'a"'"'"'b'
  'x" + string(filewrite("pwned","x")) + "y'
  '"filewrite("pwned","x")"'
)

nothing_written() { ! test -e pwned; }
refusal() {  # refusal STDERR-FILE: start-up's message of the quoting rule
  grep -q "cannot be used in a command" "$1"
}
# Whether the path rule refuses the name: a backquote, a dollar sign, a
# control byte, two backslashes or the closing compound quote.
path_refused() {
  case "$1" in *'`'* | *'$'* | *$'\r'* | *$'\n'* | *'\\'* | *'"'"'"* ) return 0 ;; esac
  return 1
}
# Whether compound quotes cannot hold the text (as cmd_escape_text reads
# it): a closing quote before its opening one, or an opening one left open.
text_refused() {
  python3 -c '
import sys
t = sys.argv[1]; d = 1; i = 0
while i < len(t):
    if t.startswith("`\"", i): d += 1; i += 2
    elif t.startswith("\"'"'"'", i):
        d -= 1; i += 2
        if d == 0: sys.exit(0)
    else: i += 1
sys.exit(0 if d != 1 or t.endswith("`") else 1)' "$1"
}

# The stand-in database library of import haver, whose ANN series takes
# its description from the payload's file.
ln -s "$(dirname "$korva")/test_plugins/libhaverstub.so" libhaverstub.so

# The job that shows its first argument: args takes it, Kavu writes it to
# got.txt as it came.
cat > job.do <<'EOF'
args f
kavu:
fh = fopen("got.txt", "w")
fwrite(fh, kr_local("f"))
fclose(fh)
end
display "job ran"
EOF

for i in "${!payloads[@]}"; do
  p=${payloads[$i]}
  printf '%s' "$p" > payload.txt
  for prog in korva gui; do
    exe=$korva
    [ "$prog" = gui ] && exe=$gui
    [ -x "$exe" ] || { echo "skipping $prog: $exe not built"; continue; }

    # A file argument of each ending: refused by the path rule, or opened
    # by its command (no such file, so the session goes on after the
    # message that names it).
    for ext in .csv .xlsx .txt "" .dta .log; do
      rm -f pwned
      printf 'display "session ran"\nexit, clear\n' | timeout 60 "$exe" "$p$ext" > out.txt 2> err.txt
      rc=$?
      cell="$prog FILE$ext × payload $i"
      if path_refused "$p"; then
        check "$cell: status 2 (got $rc)" test "$rc" -eq 2
        check "$cell: the rule's message" refusal err.txt
      else
        check "$cell: status 0 (got $rc)" test "$rc" -eq 0
        check "$cell: the session went on" grep -q "session ran" out.txt
      fi
      check "$cell: nothing written" nothing_written
    done

    # A do-file named without its ending (a name given in double quotes
    # is the text between them).
    rm -f pwned ./*.log
    name=$p
    case "$p" in '"'*'"') name=${p:1:${#p}-2} ;; esac
    printf 'display "job ran"\n' > "$name.do"
    timeout 60 "$exe" -q -b do "$p" < /dev/null > out.txt 2> err.txt
    rc=$?
    cell="$prog -b do NAME × payload $i"
    if path_refused "$p"; then
      check "$cell: status 2 (got $rc)" test "$rc" -eq 2
      check "$cell: the rule's message" refusal err.txt
    else
      check "$cell: status 0 (got $rc)" test "$rc" -eq 0
      check "$cell: the job ran" bash -c 'cat ./*.log | grep -q "job ran"'
    fi
    check "$cell: nothing written" nothing_written
    rm -f "$name.do" ./*.log

    # An argument after the do-file: args gets it whole, or start-up
    # refuses it.
    rm -f pwned got.txt
    timeout 60 "$exe" -q -b do job.do "$p.csv" < /dev/null > out.txt 2> err.txt
    rc=$?
    cell="$prog -b do job.do ARG × payload $i"
    if text_refused "$p.csv"; then
      check "$cell: status 2 (got $rc)" test "$rc" -eq 2
      check "$cell: the rule's message" refusal err.txt
    else
      check "$cell: status 0 (got $rc)" test "$rc" -eq 0
      printf '%s' "$p.csv" > want.txt
      check "$cell: args got it whole" cmp -s want.txt got.txt
    fi
    check "$cell: nothing written" nothing_written
  done

  # The texts of a dataset. Each route runs on a fresh copy of a dataset
  # whose texts are the payload, says its return code, and says "same"
  # when the text it keeps or copies is the payload. _date_format gives
  # the time variable a date format that shows the payload (each of its
  # characters after "!"), when a format can hold it.
  rm -f pwned
  cat > texts.do <<'EOF'
set linesize 120
program Fresh
	clear
	quietly set obs 6
	quietly generate t = _n
	quietly generate y = _n^2 + mod(_n, 3)
	quietly generate g = mod(_n, 2)
	kavu: _fresh()
end
kavu:
string scalar _payload()
{
	real scalar fh
	string scalar p
	fh = fopen("payload.txt", "r")
	p = fread(fh, 100000)
	fclose(fh)
	return(p)
}
void _fresh()
{
	string scalar p
	p = _payload()
	kr_global("_dta[note0]", "1")
	kr_global("_dta[note1]", p)
	kr_global("t[note0]", p)
	kr_global("_dta[_TStvar]", p)
	kr_varlabel("y", p)
}
void _date_format()
{
	string scalar p, f
	real scalar i
	p = _payload()
	if (strlen(p) > 26) {
		printf("TMINS long\n")
		return
	}
	f = "%td"
	for (i = 1; i <= strlen(p); i++) f = f + "!" + substr(p, i, 1)
	kr_varformat("t", f)
	printf("TMINS %s\n", kr_varformat("t") == f ? "set" : "refused")
}
void _same(string scalar text)
{
	printf("%s\n", text == usubstr(_payload(), 1, 80) | text == _payload() ? "same" : "differs")
}
end
program Route
	local rc = _rc
	capture confirm file pwned
	display "ROUTE `1' rc=`rc' written=" (_rc == 0)
	capture erase pwned
end
Fresh
capture noisily notes
Route notes-list
Fresh
capture noisily notes renumber _dta
Route notes-renumber
kavu: _same(kr_global("_dta[note1]"))
Fresh
capture noisily notes _dta : added
Route notes-add-dta
Fresh
capture noisily notes t : added
Route notes-add-var
kavu: printf("%s\n", kr_global("t[note1]") == "added" ? "same" : "differs")
Fresh
capture noisily notes drop _dta
Route notes-drop
Fresh
capture noisily tsset
Route tsset-tvar
Fresh
kavu: kr_global("_dta[_TStvar]", "t")
kavu: kr_global("_dta[_TSpanel]", _payload())
capture noisily tsset
Route tsset-panel
Fresh
kavu: kr_global("_dta[_TStvar]", "t")
kavu: kr_global("_dta[_TSdelta]", _payload())
capture noisily tsset
Route tsset-delta
Fresh
kavu: _date_format()
capture noisily tsset t
Route tsset-format
kavu: printf("TMINS %s\n", substr(kr_varformat("t"), 1, 4) != "%td!" | kr_global("r(tmins)") == _payload() ? "same" : "differs")
Fresh
capture noisily tostring y, generate(ys)
Route tostring-generate
kavu: _same(kr_varlabel("ys"))
Fresh
capture noisily tostring y, replace force
Route tostring-replace
kavu: _same(kr_varlabel("y"))
Fresh
kavu: kr_vlmodify("gl", (0 \ 1), ("zero" \ _payload()))
label values g gl
capture noisily _regress y i.g
Route regress-fvlabel
clear
quietly set obs 60
quietly generate y = mod(_n, 3)
quietly generate x = mod(_n * 7, 11)
kavu: kr_vlmodify("yl", (0 \ 1 \ 2), ("zero" \ _payload() \ "two"))
label values y yl
capture noisily _mlogit y x
Route mlogit-eqlabel
capture noisily ereturn display
Route ereturn-display-eqs
capture noisily ereturn display, coeflegend
Route ereturn-display-legend
set haverdll "./libhaverstub.so"
capture noisily import haver (TENCHARNAM)@a/haverdb ANN@b/haverdb, clear
Route haver-join
kavu: _same(kr_varlabel("ann"))
exit, clear
EOF
  route() {  # route NAME RC: the route's return code, and no file written
    grep -qx "ROUTE $1 rc=$2 written=0" texts.out
  }
  for prog in korva gui; do
    exe=$korva
    [ "$prog" = gui ] && exe=$gui
    [ -x "$exe" ] || continue
    rm -f pwned
    HAVER_STUB_TEXT_FILE="$work/payload.txt" timeout 120 "$exe" -q < texts.do > texts.out 2>&1
    cell="$prog, payload $i"
    check "notes list × $cell" route notes-list 0
    check "notes renumber × $cell" route notes-renumber 0
    check "notes add (_dta) × $cell" route notes-add-dta 0
    check "notes add (variable, note0 not a number) × $cell" route notes-add-var 0
    check "notes drop × $cell" route notes-drop 0
    check "tsset, _TStvar × $cell" route tsset-tvar 111
    check "tsset, _TSpanel × $cell" route tsset-panel 111
    check "tsset, _TSdelta × $cell" route tsset-delta 0
    check "tsset, a date format showing the text × $cell" route tsset-format 0
    check "tsset, the dates' texts whole × $cell" bash -c '! grep -q "^TMINS \(differs\|refused\)" texts.out'
    check "tostring generate × $cell" route tostring-generate 0
    check "tostring replace × $cell" route tostring-replace 0
    check "regress, a value label in the table × $cell" route regress-fvlabel 0
    check "mlogit, an outcome's label as an equation × $cell" route mlogit-eqlabel 0
    check "ereturn display, the equations × $cell" route ereturn-display-eqs 0
    check "ereturn display, coeflegend × $cell" route ereturn-display-legend 0
    check "import haver, a database's label on a joined series × $cell" route haver-join 0
    check "texts kept whole × $cell" test "$(grep -c '^same$' texts.out)" -eq 5
    check "no text changed × $cell" bash -c '! grep -q "^differs$" texts.out'
    check "dataset routes × $cell: nothing written" nothing_written
    [ "$fail" = 0 ] || [ -n "${shown:-}" ] || { shown=1; echo "--- texts.out for $cell"; cat texts.out; }
  done
done
exit $fail
