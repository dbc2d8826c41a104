#!/usr/bin/env bash
# The shipped association tool (utilities/KorvaAdministrativeTools beside
# korva): its calls, the MIME types and the korva-gui.desktop entry it
# installs into a fresh XDG data folder, the entry's Exec line for a
# program path full of characters the entry's rules reserve, the default
# application it records, and a second run that changes nothing; then
# `window manage associate` running it from korva.
source "$(dirname "$0")/lib/common.sh" "$1"
tool="$(cd "$(dirname "$korva")" && pwd)/utilities/KorvaAdministrativeTools"
check "the tool is shipped executable" test -x "$tool"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

# Wrong calls: status 2 and nothing written.
"$tool" > out.txt 2> err.txt; rc=$?
check "no arguments: status 2 (got $rc)" test "$rc" -eq 2
"$tool" RESET_OTHER /usr/bin/korva Korva15 2> err.txt; rc=$?
check "unknown request: status 2 (got $rc)" test "$rc" -eq 2
"$tool" RESET_FILE_ASSOC bin/korva Korva15 2> err.txt; rc=$?
check "relative program: status 2 (got $rc)" test "$rc" -eq 2
"$tool" RESET_FILE_ASSOC "/opt/a
b/korva" Korva15 2> err.txt; rc=$?
check "line break in the program: status 2 (got $rc)" test "$rc" -eq 2
check "wrong calls write nothing" test ! -e "$XDG_DATA_HOME"

# A program folder whose name holds a blank, quotes, a dollar, a backquote,
# a backslash and a percent sign, with the desktop program beside korva.
prog_dir="$work/My \"Korva\" \$HOME \`x\` back\\slash 100%"
mkdir -p "$prog_dir"
printf '#!/bin/sh\nexit 0\n' > "$prog_dir/korva"
printf '#!/bin/sh\nexit 0\n' > "$prog_dir/korva-gui"
chmod +x "$prog_dir/korva" "$prog_dir/korva-gui"
"$tool" RESET_FILE_ASSOC "$prog_dir/korva" Korva15 > out.txt 2> err.txt; rc=$?
check "reset: status 0 (got $rc)" test "$rc" -eq 0
check "reset: silent" test ! -s out.txt -a ! -s err.txt
xml="$XDG_DATA_HOME/mime/packages/korva-files.xml"
entry="$XDG_DATA_HOME/applications/korva-gui.desktop"
check "MIME types written" test -f "$xml"
for g in dta gph kmcl do; do
  check "glob *.$g" grep -q "<glob pattern=\"\\*\\.$g\"/>" "$xml"
done
check "MIME package is well-formed XML" python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$xml"
check "entry written" test -f "$entry"
check "entry lists the four types" grep -qx "MimeType=application/x-korva-data;application/x-korva-graph;application/x-korva-kmcl;text/x-korva-do;" "$entry"
if command -v desktop-file-validate > /dev/null; then
  check "entry is a valid desktop entry" desktop-file-validate "$entry"
fi
# The Exec line, read back by the entry's rules, names korva-gui itself.
exec_back=$(python3 - "$entry" <<'PY'
import sys
line = next(l for l in open(sys.argv[1], encoding="utf-8") if l.startswith("Exec="))[5:].rstrip("\n")
# String unescaping of the value, then the quoting rules of Exec.
value, i = "", 0
while i < len(line):
    c = line[i]
    if c == "\\" and i + 1 < len(line):
        value += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(line[i + 1], "\\" + line[i + 1]); i += 2
    else:
        value += c; i += 1
assert value.startswith('"'), value
arg, i = "", 1
while value[i] != '"':
    if value[i] == "\\":
        i += 1
    arg += value[i]; i += 1
rest = value[i + 1:]
assert rest == " %f", rest
print(arg.replace("%%", "%"))
PY
)
check "Exec names korva-gui (got $exec_back)" test "$exec_back" = "$prog_dir/korva-gui"
if command -v update-mime-database > /dev/null; then
  check "MIME database knows *.dta" grep -q "application/x-korva-data:\\*\\.dta" "$XDG_DATA_HOME/mime/globs2"
fi
if command -v update-desktop-database > /dev/null; then
  check "desktop database lists the entry" grep -q "application/x-korva-data=korva-gui.desktop" "$XDG_DATA_HOME/applications/mimeinfo.cache"
fi
if command -v xdg-mime > /dev/null; then
  for t in application/x-korva-data application/x-korva-graph application/x-korva-kmcl text/x-korva-do; do
    check "default of $t" grep -q "^$t=korva-gui.desktop" "$XDG_CONFIG_HOME/mimeapps.list"
  done
fi
# A second run leaves the same files, with no doubled defaults.
cp "$entry" entry.first
cp "$XDG_CONFIG_HOME/mimeapps.list" mimeapps.first 2>/dev/null || : > mimeapps.first
"$tool" RESET_FILE_ASSOC "$prog_dir/korva" Korva15; rc=$?
check "second reset: status 0" test "$rc" -eq 0
check "second reset: same entry" cmp -s "$entry" entry.first
if [ -f "$XDG_CONFIG_HOME/mimeapps.list" ]; then
  check "second reset: same defaults" cmp -s "$XDG_CONFIG_HOME/mimeapps.list" mimeapps.first
fi
# Without korva-gui beside it the program itself is started.
rm "$prog_dir/korva-gui"
"$tool" RESET_FILE_ASSOC "$prog_dir/korva" Korva15; rc=$?
check "without korva-gui: status 0" test "$rc" -eq 0
check "without korva-gui: Exec names korva" grep -q 'Exec=.*/korva" %f$' "$entry"

# korva runs the shipped tool: the entry names this korva's folder.
rm -rf "$XDG_DATA_HOME"
printf 'window manage associate\ndisplay "rc " _rc\n' | "$korva" -q > run.txt 2> run.err
check "associate: no failure note" bash -c '! grep -q "failed to reset" run.txt'
check "associate: rc 0" grep -qx "rc 0" run.txt
check "associate: entry written" test -f "$entry"
exit $fail
