#!/usr/bin/env bash
# update against web sites on a loopback server: an index that is OFF (and
# read past under update_oride), a web site whose index does not announce
# the maker's update folder, a site that does not answer, and the maker's
# own site reached over https through the server acting as the proxy (the
# test's certificate authority vouching for www.korva.example), where a
# "#" in a listed path goes out as %23.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/common.sh" "$1"
py=/usr/bin/python3
trap 'touch "$work/stop"; sleep 0.5; rm -rf "$work"' EXIT

# The installation at the built-in level.
mkdir -p inst/ado/base && touch inst/iskorva.150 && printf '03 Feb 2020\n' > inst/ado/base/update
export KORVA_HOME="$work/inst"

# The sites.
mkdir -p root/offsite root/other root/updates/korva151/ado/c root/updates/korva151/linux64_vx
printf 'OFF\n1510 upd/\n' > root/offsite/korva.upd
printf '1400 old/\n1510 upd/\n' > root/other/korva.upd
printf '1510 korva151/\n' > root/updates/korva.upd
u=root/updates/korva151
printf '10 Mar 2020\n' > $u/ado/update
printf '10Mar2020 a#b.ado a_b.ado\n10Mar2020 c/d.ado d.ado\n' > $u/ado/contents
printf 'program a_b\nend\n' > "$u/ado/a#b.ado"
printf 'program d\nend\n' > $u/ado/c/d.ado
printf '01 Jan 2020\n' > $u/linux64_vx/update
printf 'See {bf:whatsnew} first.\n' > $u/update.msg

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Korva test CA" \
  -keyout ca.key -out ca.pem > /dev/null 2>&1
openssl req -newkey rsa:2048 -nodes -subj "/CN=www.korva.example" -keyout srv.key -out srv.csr > /dev/null 2>&1
printf 'subjectAltName=DNS:www.korva.example\n' > srv.ext
openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile srv.ext \
  -out srv.pem > /dev/null 2>&1
# A reply whose length does not fit 64 bits, with a short body.
cat > routes.json <<'JSON'
{"/updates/huge.txt": {"raw": "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nshort\n"}}
JSON
"$py" "$here/lib/http_server.py" --root "$work/root" --log "$work/server.req" --port-file "$work/port" \
  --routes "$work/routes.json" --lifetime 150 --stop-file "$work/stop" --connect-tls srv.pem srv.key > /dev/null 2>&1 &
for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
port=$(cat port)
[ -n "$port" ] || { echo "FAILED: the test server did not start"; exit 1; }
S=http://127.0.0.1:$port

cat > sites.do <<DO
update from $S/offsite
update from $S/other
update from http://127.0.0.1:1/closed
DO
"$korva" -q < sites.do > sites.out 2>&1
sed "s|$S|SERVER|g" sites.out > sites.cmp
cat > sites.want <<'LOG'

. update from SERVER/offsite
(contacting SERVER/offsite)
SERVER/offsite is temporarily unavailable
r(696);

. update from SERVER/other
(contacting SERVER/other)
SERVER/other is not a valid update site
r(610);

. update from http://127.0.0.1:1/closed
(contacting http://127.0.0.1:1/closed)
remote connection failed -- see help r(677) for troubleshooting
http://127.0.0.1:1/closed did not respond or is not a valid update site
r(677);

. 
LOG
check "web sites: OFF, not the maker's folder, no answer" diff -u sites.want sites.cmp
check "web sites: nothing recorded as checked" bash -c "! grep -qs update_query_date '$work/settings'"
# Under debug the reason is told; under update_oride an OFF line is read past.
cat > debug.do <<DO
set debug on
update from $S/other
set update_oride on
update from $S/offsite
DO
"$korva" -q < debug.do > debug.out 2>&1
sed "s|$S|SERVER|g" debug.out > debug.cmp
check "web sites: reason 106 under debug" \
  bash -c "grep -A1 -x 'reason 106' '$work/debug.cmp' | grep -qx 'SERVER/other is not a valid update site'"
check "web sites: OFF read past under update_oride" \
  bash -c "grep -A1 -x 'reason 106' '$work/debug.cmp' | grep -qx 'SERVER/offsite is not a valid update site'"
check "web sites: not unavailable under update_oride" bash -c "! grep -q 'temporarily unavailable' '$work/debug.cmp'"

# The maker's site through the proxy.
cat > maker.do <<DO
set httpproxy on
set httpproxyhost 127.0.0.1
set httpproxyport $port
update query
display r(inst_ado) " " r(avbl_ado) " " r(avbl_exe)
set debug on
set update_oride on
update ado
DO
KORVA_CA_FILE="$work/ca.pem" "$korva" -q < maker.do > maker.out 2>&1
check "maker: contacted over https" grep -qx "(contacting https://www.korva.example/updates)" maker.out
check "maker: levels" grep -qx "21948 21984 21915" maker.out
check "maker: what's new offered" grep -q "New update available:    10 Mar 2020  (what's new)" maker.out
check "maker: the comment as typed" grep -qx "    See {bf:whatsnew} first." maker.out
check "maker: tunnelled" grep -q "^CONNECT www.korva.example:443" server.req
check "maker: # sent as %23" grep -q "^GET /updates/korva151/ado/a%23b.ado HTTP" server.req
check "maker: no raw # sent" bash -c "! grep -q '^GET [^ ]*#' '$work/server.req'"
check "maker: installed" test -f inst/ado/base/a/a_b.ado -a -f inst/ado/base/d/d.ado
check "maker: level recorded" grep -qx "10 Mar 2020" inst/ado/base/update

# A length no file can have ends the transfer over https as over http.
cat > huge.do <<DO
set httpproxy on
set httpproxyhost 127.0.0.1
set httpproxyport $port
copy https://www.korva.example/updates/huge.txt huge.txt
copy $S/updates/huge.txt huge2.txt
DO
KORVA_CA_FILE="$work/ca.pem" "$korva" -q < huge.do > huge.out 2>&1
check "huge length: refused over https and http" test "$(grep -c '^r(674);$' huge.out)" = 2
check "huge length: nothing kept" test ! -e huge.txt -a ! -e huge2.txt
[ $fail = 0 ] || { echo "--- debug"; cat debug.out; echo "--- maker"; cat maker.out; echo "--- huge"; cat huge.out; }
exit $fail
