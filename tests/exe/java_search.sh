#!/usr/bin/env bash
# Where the Java virtual machine is looked for when neither set java_vmpath
# nor JAVA_HOME names it: Debian's default link, else the JDK of the java
# found on the PATH (through its links); with neither, "Java installation
# not found" (5004).
source "$(dirname "$0")/lib/common.sh" "$1"

java_exe=$(command -v java 2>/dev/null || true)
real=""
[ -n "$java_exe" ] && real=$(readlink -f "$java_exe")
if [ -z "$real" ] || [ ! -f "$(dirname "$(dirname "$real")")/lib/server/libjvm.so" ]; then
  echo "no JDK beside a java on the PATH; skipped"
  exit 77
fi

# A PATH folder holding only a link to java: the link is followed to the
# JDK, whose library starts.
mkdir bin
ln -s "$real" bin/java
printf 'capture noisily jniinit\ndisplay "rc " _rc\n' > start.do
env -u JAVA_HOME PATH="$work/bin" "$korva" -q < start.do > link.out 2> link.err
check "java linked from the PATH: the machine starts" grep -qx "rc 0" link.out
check "java linked from the PATH: nothing on stderr" test ! -s link.err

# JAVA_HOME naming a folder without the library does not stop the search.
mkdir nojdk
env JAVA_HOME="$work/nojdk" PATH="$work/bin" "$korva" -q < start.do > bad.out 2> bad.err
check "JAVA_HOME without a library: the machine starts" grep -qx "rc 0" bad.out

# Nothing anywhere: refused. Where the default link exists this cannot be
# arranged.
if [ ! -e /usr/lib/jvm/default-java ]; then
  env -u JAVA_HOME PATH="$work/nobin" "$korva" -q < start.do > none.out 2> none.err
  check "no Java: the message" grep -qx "Java installation not found" none.out
  check "no Java: 5004" grep -qx "rc 5004" none.out
fi
exit $fail
