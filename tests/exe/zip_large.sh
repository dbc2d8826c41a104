#!/usr/bin/env bash
# Zip members with 64-bit sizes and members that do not fit on the disk.
# The archives are built here byte by byte: a member's sizes can be put in
# the zip64 extra field of the central directory whatever its size, and a
# member of more than 4 GiB of zeros is a few megabytes of deflate data
# (one full-flushed block of a mebibyte of zeros, repeated). Checks:
# - small members whose sizes are in the zip64 field (deflated and stored)
#   extract with their data;
# - a member whose data run past its declared size is refused, nothing left;
# - a member larger than the free space of the disk (an 8 MB tmpfs in a
#   mount namespace of its own; skipped when it cannot be mounted) is
#   refused before anything is written, with its size in the message, and
#   the files already there stay;
# - a member of 4 GiB + 1 MiB extracts whole (only when the disk has room
#   for it; about 20 seconds).
source "$(dirname "$0")/lib/common.sh" "$1"
py=/usr/bin/python3
has() { grep -qF -- "$1" out.txt; }
# The text with paragraph line breaks and their indent joined.
has_joined() { tr '\n' ' ' < out.txt | tr -s ' ' | grep -qF -- "$1"; }
empty_dir() { [ -z "$(ls -A "$1")" ]; }
unzip_in() {  # unzip_in FOLDER ARCHIVE: korva extracts ARCHIVE in FOLDER, output in out.txt
  (cd "$1" && printf '_unzipfile %s\n' "$2" > "$work/job.do" && "$korva" -q < "$work/job.do" > "$work/out.txt" 2>&1)
}

cat > mkzip.py <<'EOF'
import struct, sys, zlib

MIB = 1 << 20

def zeros_stream(mib):
    """Raw deflate data of mib mebibytes of zeros and their CRC-32."""
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    zero = bytes(MIB)
    first = c.compress(zero) + c.flush(zlib.Z_FULL_FLUSH)
    block = c.compress(zero) + c.flush(zlib.Z_FULL_FLUSH)
    assert block == c.compress(zero) + c.flush(zlib.Z_FULL_FLUSH)
    data = first + block * (mib - 1) + c.flush(zlib.Z_FINISH)
    crc = 0
    for _ in range(mib):
        crc = zlib.crc32(zero, crc)
    return data, crc

def archive(path, name, method, data, crc, size):
    """One member whose sizes are in zip64 extra fields, local and central."""
    name = name.encode()
    extra = struct.pack("<HHQQ", 1, 16, size, len(data))
    common = struct.pack("<HHHHHIII", 45, 0x800, method, 0, 0x5a21, crc, 0xFFFFFFFF, 0xFFFFFFFF)
    local = b"PK\x03\x04" + common + struct.pack("<HH", len(name), len(extra)) + name + extra
    central = (b"PK\x01\x02" + struct.pack("<H", (3 << 8) | 45) + common +
               struct.pack("<HHHHHII", len(name), len(extra), 0, 0, 0, 0o100644 << 16, 0) + name + extra)
    end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, 1, 1, len(central), len(local) + len(data), 0)
    with open(path, "wb") as f:
        f.write(local + data + central + end)

kind = sys.argv[1]
if kind == "small":
    text = b"".join(b"line %d of the member\n" % i for i in range(5000))
    open("small.txt", "wb").write(text)
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    archive("deflated.zip", "small.txt", 8, c.compress(text) + c.flush(), zlib.crc32(text), len(text))
    archive("stored.zip", "small.txt", 0, text, zlib.crc32(text), len(text))
    # Declares 1,000 bytes, inflates to a mebibyte.
    data, crc = zeros_stream(1)
    archive("long.zip", "long.bin", 8, data, crc, 1000)
elif kind == "zeros":
    mib = int(sys.argv[2])
    data, crc = zeros_stream(mib)
    archive(sys.argv[3], "zeros.bin", 8, data, crc, mib * MIB)
EOF

# --- sizes in the zip64 field -----------------------------------------------------
"$py" mkzip.py small
for a in deflated stored; do
  mkdir "x_$a"
  unzip_in "x_$a" "../$a.zip"
  check "zip64 sizes, $a: success" has "successfully unzipped ../$a.zip to current directory"
  check "zip64 sizes, $a: data" cmp -s small.txt "x_$a/small.txt"
done
mkdir x_long
unzip_in x_long ../long.zip
check "data past the declared size: read error" has "I/O error on read"
check "data past the declared size: 692" has "r(692);"
check "data past the declared size: nothing left" empty_dir x_long

# --- not enough free disk space ------------------------------------------------------
# 4 GiB + 1 MiB declared (and present) against an 8 MB file system; a plain
# (32-bit) archive of 12 MB the same way.
"$py" mkzip.py zeros 4097 huge.zip
head -c 12000000 /dev/zero > twelve.bin
printf '_zipfile twelve.zip twelve.bin\n' > job.do
"$korva" -q < job.do > out.txt 2>&1
check "12 MB archive made" has "successfully zipped twelve.zip"
mkdir small_disk
if unshare -m true 2> /dev/null &&
   unshare -m sh -c "mount -t tmpfs -o size=8m tmpfs small_disk" 2> /dev/null; then
  for a in huge twelve; do
    unshare -m sh -c '
      mount -t tmpfs -o size=8m tmpfs small_disk || exit 1
      printf "kept\n" > small_disk/old.txt
      cd small_disk && printf "_unzipfile ../%s.zip\n" "$1" > ../job.do && "$2" -q < ../job.do > ../out.txt 2>&1
      cd .. && ls -A small_disk > listing.txt && cat small_disk/old.txt > old.txt' sh "$a" "$korva"
    size=$([ $a = huge ] && echo 4296015872 || echo 12000000)
    check "$a: refused with its size" has_joined "is too large for the free disk space: $size bytes to write"
    check "$a: write-failure code" has "r(693);"
    check "$a: could not perform unzip" has "could not perform unzip"
    check "$a: nothing written, the old file kept" test "$(cat listing.txt)" = old.txt
    check "$a: old file's data" test "$(cat old.txt)" = kept
  done
else
  echo "skipped: no tmpfs could be mounted for the free-space checks"
fi

# --- a member past 4 GiB extracts whole --------------------------------------------
free_kb=$(df -Pk . | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -gt $((10 * 1024 * 1024)) ]; then
  mkdir x_huge
  unzip_in x_huge ../huge.zip
  check "4 GiB + 1 MiB: success" has "successfully unzipped ../huge.zip to current directory"
  check "4 GiB + 1 MiB: size" test "$(stat -c %s x_huge/zeros.bin 2> /dev/null)" = 4296015872
  check "4 GiB + 1 MiB: all zeros" cmp -s -n 4296015872 x_huge/zeros.bin /dev/zero
  rm -rf x_huge
else
  echo "skipped: less than 10 GB free for the 4 GiB member"
fi
exit $fail
