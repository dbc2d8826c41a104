#!/usr/bin/env bash
# Text beyond ASCII through PostgreSQL's Unicode driver: odbc insert sends
# it through the wide calls and odbc load and odbc exec bring it back
# unchanged. A private server (initdb and pg_ctl, run as user postgres when
# the test runs as root) listens on 127.0.0.1 at a free port for the length
# of the test and is stopped at its end.
source "$(dirname "$0")/lib/common.sh" "$1"
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
  echo "FAILED: PostgreSQL's initdb was not found (scripts/setup.sh installs postgresql)"
  exit 1
fi
pgdir=$(mktemp -d /tmp/korva-pg.XXXXXX) && [ -n "$pgdir" ] || { echo "FAILED: no folder for the server"; exit 1; }
as_pg() {
  if [ "$(id -u)" = 0 ]; then su postgres -s /bin/sh -c "cd / && $1"; else sh -c "$1"; fi
}
[ "$(id -u)" = 0 ] && chown postgres "$pgdir"
cleanup() {
  as_pg "$pgbin/pg_ctl -D $pgdir/data -m immediate stop" > /dev/null 2>&1
  rm -rf "$pgdir" "$work"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
if ! as_pg "$pgbin/initdb -D $pgdir/data -A trust -U postgres -E UTF8 --locale=C.UTF-8" > "$pgdir/initdb.log" 2>&1 ||
   ! as_pg "$pgbin/pg_ctl -D $pgdir/data -o '-h 127.0.0.1 -p $port -k $pgdir -c fsync=off' -l $pgdir/server.log -w start" \
     > /dev/null 2>&1; then
  echo "FAILED: the PostgreSQL server did not start"
  cat "$pgdir/initdb.log" "$pgdir/server.log" 2>/dev/null
  exit 1
fi

mkdir odbc
printf '[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n' > odbc/odbcinst.ini
printf '[pg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%s\nDatabase=postgres\nUsername=postgres\n' \
  "$port" > odbc/odbc.ini
export ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini"

cat > job.do <<'DO'
set obs 3
generate str20 s = "é" in 1
replace s = "naïve ß" in 2
replace s = "日本語" in 3
generate n = _n
odbc insert, table(u) dsn(pg) create
odbc load, table(u) dsn(pg) clear
display "`:type s'"
forvalues i = 1/3 {
  display "[" s[`i'] "]"
}
odbc exec("SELECT s FROM u WHERE n = 1"), dsn(pg)
DO
LC_ALL=C.UTF-8 "$korva" -q < job.do > out.txt 2> err.txt
check "nothing on standard error" test ! -s err.txt
check "no error code" bash -c '! grep -q "^r(" out.txt'
check "the values loaded back" bash -c 'grep -qx "\[é\]" out.txt && grep -qx "\[naïve ß\]" out.txt && grep -qx "\[日本語\]" out.txt'
check "a str# variable as wide as the longest value" grep -qx "str9" out.txt
check "the listed value" grep -q "|s | é  " out.txt
stored=$(as_pg "$pgbin/psql -h 127.0.0.1 -p $port -U postgres -d postgres -tAc 'SELECT s FROM u ORDER BY n'" 2>&1)
check "the rows in the table ($stored)" test "$stored" = "$(printf 'é\nnaïve ß\n日本語')"
[ "$fail" = 0 ] || cat out.txt err.txt
exit $fail
