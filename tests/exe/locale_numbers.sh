#!/usr/bin/env bash
# The writers and readers of numbers under a decimal-comma locale (German)
# and the Turkish one (a decimal comma too, and an I and i that its case
# mappings do not pair), given as LANG, LC_ALL or LC_NUMERIC, in korva and
# in korva-gui (which runs under a toolkit that sets the C library's
# locale from the environment as it starts), each also after the Java
# virtual machine has started (which sets it again): every file written
# and the log are byte for byte those of the same program under the C
# locale, and the files read give the values they hold. The locales are
# made in a folder of the test's own (Debian's locales package has their
# sources); without them the test is skipped.
source "$(dirname "$0")/lib/common.sh" "$1"
gui="$(dirname "$korva")/korva-gui"
unset DISPLAY LANG LANGUAGE LC_ALL LC_NUMERIC LC_CTYPE LC_MESSAGES
export QT_QPA_PLATFORM=offscreen

mkdir locales
for loc in de_DE tr_TR; do
  if ! localedef -i "$loc" -f UTF-8 "locales/$loc.UTF-8" > /dev/null 2>&1; then
    echo "skipped: localedef cannot make $loc.UTF-8 (Debian's locales package holds its source)"
    exit 77
  fi
done
java=""
[ -f "${JAVA_HOME:-/usr/lib/jvm/default-java}/lib/server/libjvm.so" ] && java=1
[ -x "$gui" ] || echo "note: korva-gui is not built; korva alone"

# The files read, written here by hand: 1.5, 2.25, 3.5 and -.75 in the
# dataset XML form, 7.125 and .5 in a worksheet of the spreadsheet XML form,
# a CSV file, and a workbook of 1.5, -.25 and .0015.
cat > in.xml <<'XML'
<?xml version="1.0" encoding="US-ASCII" standalone="yes"?>
<dta>
<header><ds_format>113</ds_format><byteorder>LOHI</byteorder><filetype>1</filetype><nvar>2</nvar><nobs>2</nobs><data_label></data_label><time_stamp>1 Jan 2020 10:00</time_stamp></header>
<descriptors><typelist><type varname='x'>double</type><type varname='y'>float</type></typelist><varlist><variable varname='x'/><variable varname='y'/></varlist><srtlist></srtlist><fmtlist></fmtlist><lbllist></lbllist></descriptors>
<variable_labels></variable_labels><expansion></expansion>
<data><o><v>1.5</v><v>2.25</v></o><o><v>3.5</v><v>-.75</v></o></data>
<value_labels></value_labels>
</dta>
XML
cat > in_ss.xml <<'XML'
<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
<Worksheet ss:Name="S">
<Table ss:ExpandedColumnCount="2" ss:ExpandedRowCount="1">
<Row><Cell><Data ss:Type="Number">7.125</Data></Cell><Cell><Data ss:Type="Number">.5</Data></Cell></Row>
</Table>
</Worksheet>
</Workbook>
XML
printf 'a,b\n1.5,-.25\n2.75,1e-3\n' > in.csv
/usr/bin/python3 - <<'PY' || { echo "FAILED: the workbook could not be made (python3-openpyxl)"; exit 1; }
import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
for row, v in enumerate((1.5, -0.25, 0.0015), start=1):
    ws.cell(row=row, column=1, value=v)
wb.save("book.xlsx")
PY

# Every value read is shown in full (%21x is the exact binary value) and
# tested against the value the file holds.
cat > body.do <<'DO'
set linesize 200
xmluse in.xml, clear
display %21x x[1] " " %21x x[2] " " %21x y[1] " " %21x y[2]
assert x[1] == 1.5 & x[2] == 3.5 & y[1] == 2.25 & y[2] == -.75
xmluse in_ss.xml, doctype(excel) clear
assert var1[1] == 7.125 & var2[1] == .5
insheet using in.csv, clear
confirm numeric variable a b
assert a[1] == 1.5 & b[1] == -.25 & a[2] == 2.75 & b[2] == float(.001)
import excel book.xlsx, clear
assert A[1] == 1.5 & A[2] == -.25 & A[3] == .0015
display real("1.5") " " 1.25 + 1 " " %9.2f 1234.5 " " %10.3e 1234.5 " " %9.0g 2.5
clear
set obs 3
generate double x = _n + .5
generate y = -_n / 4
format x %9.3f
format y %9.2e
outsheet using out.csv, replace
xmlsave out.xml, replace
xmlsave out_ss.xml, doctype(excel) replace
file open h using out.txt, write replace
file write h %9.2f (1.5) " " %12.0g (2.25) " " (3.75) _n
file close h
kavu: printf("%9.2f %g %e\n", 1.5, 2.25, -.75)
kavu: sprintf("%5.1f", 2.25)
kavu: strofreal(-.75)
kavu: 1.25 + 1
graph7 y x
graph export out.svg, replace
graph export out.ps, replace
xmluse out.xml, clear
assert x[1] == 1.5 & y[3] == -.75
insheet using out.csv, clear
assert x[1] == 1.5 & y[3] == -.75
display "the end"
DO

outputs="out.csv out.xml out_ss.xml out.txt out.svg out.ps job.log"

# run NAME PROG JAVA ENV...: job.do in batch mode by PROG (korva or gui),
# after jniinit when JAVA is 1, under the environment ENV; the files it
# wrote go to the folder NAME.
run() {
  local name=$1 prog=$2 withjava=$3 exe=$korva
  shift 3
  [ "$prog" = gui ] && exe=$gui
  rm -f $outputs
  { [ "$withjava" = 1 ] && echo jniinit; cat body.do; } > job.do
  env "$@" LOCPATH="$work/locales" timeout 120 "$exe" -q -b do job.do < /dev/null > "$name.err" 2>&1
  echo $? > "$name.rc"
  mkdir "$name"
  for f in $outputs; do [ -e "$f" ] && mv "$f" "$name/"; done
}

# same A B: the files are byte for byte alike, but for the minute the
# dataset XML form stamps in its header (the runs may straddle a minute).
same() {
  cmp -s <(sed 's|<time_stamp>[^<]*</time_stamp>||' "$1") \
         <(sed 's|<time_stamp>[^<]*</time_stamp>||' "$2")
}

progs="korva"
[ -x "$gui" ] && progs="korva gui"
variants="0"
[ -n "$java" ] && variants="0 1"
for prog in $progs; do
  for j in $variants; do
    base="$prog-$j-C"
    run "$base" "$prog" "$j" LC_ALL=C
    check "$base: status 0" test "$(cat "$base.rc")" = 0
    check "$base: ran to its end" grep -qx "the end" "$base/job.log"
    for f in $outputs; do
      check "$base: $f written" test -s "$base/$f"
    done
    for setting in LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8 LANG=tr_TR.UTF-8 LC_ALL=tr_TR.UTF-8; do
      name="$prog-$j-$setting"
      run "$name" "$prog" "$j" "$setting"
      check "$name: status 0" test "$(cat "$name.rc")" = 0
      for f in $outputs; do
        check "$name: $f as under C" same "$base/$f" "$name/$f"
      done
      cmp -s "$base/job.log" "$name/job.log" || diff "$base/job.log" "$name/job.log" | head -20
    done
  done
done
# What the C run read and wrote, against the values themselves.
b="korva-0-C"
check "C: the doubles read exactly" grep -qF "+1.8000000000000X+000 +1.c000000000000X+001 +1.2000000000000X+001 -1.8000000000000X-001" "$b/job.log"
check "C: formats" grep -qxF "1.5 2.25   1234.50  1.235e+03       2.5" "$b/job.log"
check "C: outsheet's numbers" grep -qx $'1.500\t-2.50e-01\r' "$b/out.csv"
check "C: file write" grep -qx $'     1.50         2.25 3.75\r' "$b/out.txt"
check "C: Kavu's printf" grep -qx "     1.50 2.25 -7.50000000e-01" "$b/job.log"
check "C: SVG lengths" grep -qF 'width="6.00in"' "$b/out.svg"
# Ghostscript reads the PostScript without an error.
if command -v gs > /dev/null; then
  check "C: PostScript renders" gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$b/out.ps"
fi
exit $fail
