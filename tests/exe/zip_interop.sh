#!/usr/bin/env bash
# Zip archives against an independent implementation (Python's zipfile):
# archives Python writes are extracted with their names, data, folders and
# times; archives korva writes are read back by Python with their names,
# deflated members, times and passwords. Hostile archives (members that
# climb out of the folder, absolute names, backslashes, control bytes,
# link members, links already on disk) create nothing outside the folder,
# and damaged archives fail without leaving partial files.
source "$(dirname "$0")/lib/common.sh" "$1"
py=/usr/bin/python3
run() {  # run DO-TEXT: korva on the lines given, output in out.txt
  printf '%s\n' "$1" > job.do
  "$korva" -q < job.do > out.txt 2>&1
}
has() { grep -qF -- "$1" out.txt; }
empty_dir() { [ -z "$(ls -A "$1")" ]; }

# --- Python writes, korva extracts --------------------------------------------
"$py" - <<'EOF'
import zipfile
with zipfile.ZipFile("py.zip", "w", zipfile.ZIP_DEFLATED) as z:
    i = zipfile.ZipInfo("dir/\u00fcn\u00ef.txt", (2003, 4, 5, 6, 7, 8))
    i.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(i, "unicode name\n" * 100)
    z.writestr(zipfile.ZipInfo("empty/", (2003, 4, 5, 6, 7, 8)), "")
    s = zipfile.ZipInfo("stored.txt", (2010, 11, 12, 13, 14, 16))
    s.compress_type = zipfile.ZIP_STORED
    z.writestr(s, "stored\n")
EOF
mkdir x1
(cd x1 && printf '_unzipfile ../py.zip\n' > job.do && "$korva" -q < job.do > ../out.txt 2>&1)
check "python archive: inflating line" has "    inflating: dir/ünï.txt"
check "python archive: success" has "successfully unzipped ../py.zip to current directory"
check "python archive: deflated data" "$py" -c "import sys; sys.exit(open('x1/dir/\u00fcn\u00ef.txt').read() != 'unicode name\n' * 100)"
check "python archive: stored data" "$py" -c "import sys; sys.exit(open('x1/stored.txt').read() != 'stored\n')"
check "python archive: folder member made" test -d x1/empty
check "python archive: member time restored" "$py" -c "
import os, sys, time
sys.exit(time.localtime(os.path.getmtime('x1/stored.txt'))[:6] != (2010, 11, 12, 13, 14, 16))"

# --- korva writes, Python reads -------------------------------------------------
mkdir src
printf 'first line\n%.0s' $(seq 1 200) > "src/Mixed Case ä.txt"
printf 'second\n' > src/b.txt
touch -d "2004-05-06 07:08:10" src/b.txt
run '_zipfile k.zip src, level(9)
_zipfile kp.zip src/b.txt, password(pa55)'
check "korva archive: made" has "successfully zipped k.zip"
check "python reads names, deflate, times and data" "$py" - <<'EOF'
import sys, zipfile
z = zipfile.ZipFile("k.zip")
names = sorted(i.filename for i in z.infolist())
ok = names == ["src/Mixed Case \u00e4.txt", "src/b.txt"]
ok = ok and all(i.compress_type == zipfile.ZIP_DEFLATED and i.flag_bits & 0x800 for i in z.infolist())
ok = ok and z.getinfo("src/b.txt").date_time == (2004, 5, 6, 7, 8, 10)
ok = ok and z.read("src/Mixed Case \u00e4.txt") == b"first line\n" * 200
ok = ok and z.testzip() is None
sys.exit(0 if ok else 1)
EOF
check "python reads with the right password" "$py" -c "
import sys, zipfile
sys.exit(zipfile.ZipFile('kp.zip').read('src/b.txt', pwd=b'pa55') != b'second\n')"
# One wrong password in 256 passes the header's check byte; the data then
# fails to inflate or its CRC does not match.
check "python refuses the wrong password" "$py" -c "
import sys, zipfile, zlib
try:
    zipfile.ZipFile('kp.zip').read('src/b.txt', pwd=b'wrong')
except (RuntimeError, zlib.error, zipfile.BadZipFile):
    sys.exit(0)
sys.exit(1)"

# --- hostile archives create nothing outside the folder -------------------------
mkdir outside
"$py" - <<EOF
import zipfile
def make(name, members):
    with zipfile.ZipFile(name, "w") as z:
        for n, data in members:
            z.writestr(n, data)
make("climb.zip", [("ok.txt", "fine"), ("../evil1.txt", "x")])
make("abs.zip", [("ok.txt", "fine"), ("$work/outside/evil2.txt", "x")])
make("deep.zip", [("a/b.txt", "fine"), ("a/../../evil3.txt", "x")])
make("back.zip", [("ok.txt", "fine"), ("sub\\\\evil.txt", "x")])
make("ctl.zip", [("ok.txt", "fine"), ("bad\x01name", "x")])
with zipfile.ZipFile("link.zip", "w") as z:
    i = zipfile.ZipInfo("link")
    i.external_attr = (0o120777 << 16)
    i.create_system = 3
    z.writestr(i, "../outside/evil4.txt")
    z.writestr("link2/evil5.txt", "x")
EOF
for a in climb abs deep back ctl; do
  mkdir "h_$a"
  (cd "h_$a" && printf '_unzipfile ../%s.zip\n' "$a" > ../job.do && "$korva" -q < ../job.do > ../out.txt 2>&1)
  check "$a: unsafe member reported" has "    unsafe member name: "
  check "$a: refused with 691" has "r(691);"
  check "$a: nothing extracted" empty_dir "h_$a"
done
check "ctl: control byte shown escaped" grep -qF 'unsafe member name: bad\x01name' out.txt
check "hostile: nothing outside" empty_dir outside
check "hostile: nothing above" test ! -e evil1.txt -a ! -e evil3.txt
mkdir h_link
(cd h_link && printf '_unzipfile ../link.zip\n' > ../job.do && "$korva" -q < ../job.do > ../out.txt 2>&1)
check "link member: written as a plain file" test -f h_link/link -a ! -L h_link/link
check "link member: nothing outside" empty_dir outside

# A link already on disk is never followed: as a folder of the member's
# path, or as the member itself.
mkdir h_disk
ln -s ../outside h_disk/sub
"$py" -c "
import zipfile
with zipfile.ZipFile('disk.zip', 'w') as z:
    z.writestr('sub/f.txt', 'x')
    z.writestr('f.txt', 'new')"
printf 'keep' > outside/target.txt
ln -s ../outside/target.txt h_disk/f.txt
(cd h_disk && printf '_unzipfile ../disk.zip\n_unzipfile ../disk.zip f.txt, overwrite\n' > ../job.do && "$korva" -q < ../job.do > ../out.txt 2>&1)
check "link on disk: folder link refused" has "r(603);"
check "link on disk: nothing written through the folder link" test ! -e outside/f.txt
check "link on disk: member link replaced by a file" test -f h_disk/f.txt -a ! -L h_disk/f.txt
check "link on disk: link target untouched" test "$(cat outside/target.txt)" = keep

# --- damaged archives -----------------------------------------------------------
"$py" - <<'EOF'
import zipfile
with zipfile.ZipFile("two.zip", "w") as z:
    z.writestr("one.txt", "one\n" * 50)
    z.writestr("two.txt", "two\n" * 50)
data = bytearray(open("two.zip", "rb").read())
# The second central-directory header loses its signature.
first = data.find(b"PK\x01\x02")
second = data.find(b"PK\x01\x02", first + 4)
bad = bytearray(data)
bad[second:second + 4] = b"XXXX"
open("cdir.zip", "wb").write(bad)
# A byte of the stored data changes: the CRC no longer matches.
crc = bytearray(data)
at = crc.find(b"one\n") + 5
crc[at] ^= 0x20
open("crc.zip", "wb").write(crc)
EOF
mkdir d1 d2
(cd d1 && printf '_unzipfile ../cdir.zip\n' > ../job.do && "$korva" -q < ../job.do > ../out.txt 2>&1)
check "damaged directory: 691" has "r(691);"
check "damaged directory: nothing extracted" empty_dir d1
(cd d2 && printf '_unzipfile ../crc.zip\n' > ../job.do && "$korva" -q < ../job.do > ../out.txt 2>&1)
check "CRC mismatch: I/O error" has "I/O error"
check "CRC mismatch: 691" has "r(691);"
check "CRC mismatch: no partial or temporary file" empty_dir d2
exit $fail
