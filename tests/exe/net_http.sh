#!/usr/bin/env bash
# Downloads against a loopback HTTP server with scripted replies: what each
# reply gives (codes, messages, no file left behind), the exact request
# with and without a proxy, time-outs and Break during a stalled reply,
# URL errors, HTTPS with the test's own certificate authority, packages
# installed over HTTP, the news page and net search. Each korva run's
# output is compared with the expected log beside this test, the server's
# address written SERVER.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/common.sh" "$1"
files=$here/net_http.files
py=/usr/bin/python3
trap 'touch "$work/stop"; sleep 0.5; rm -rf "$work"' EXIT
cp -r "$files/root" "$work/root"
cp "$files/routes.json" "$work/routes.json"

start_server() {  # start_server NAME [SERVER OPTIONS]: the port on stdout
  local name=$1; shift
  "$py" "$here/lib/http_server.py" --root "$work/root" --routes "$work/routes.json" --log "$work/$name.req" \
    --port-file "$work/$name.port" --lifetime 150 --stop-file "$work/stop" "$@" > /dev/null 2>&1 &
  for _ in $(seq 100); do [ -s "$work/$name.port" ] && break; sleep 0.1; done
  cat "$work/$name.port"
}
port=$(start_server plain)
[ -n "$port" ] || { echo "FAILED: the test server did not start"; exit 1; }
S=127.0.0.1:$port

run() {  # run NAME: korva on NAME.do (PORT replaced), output in NAME.out
  sed "s/PORT/$port/g" "$files/$1.do" > "$1.do"
  "$korva" -q < "$1.do" > "$1.raw" 2>&1
  sed -e "s/127\.0\.0\.1:$port/SERVER/g" -e "s/httpproxyport $port\$/httpproxyport PORT/" -e "s|$work|WORK|g" \
    "$1.raw" > "$1.out"
}
same_log() {  # same_log NAME: NAME.out equals the expected log
  diff -u "$files/$1.log" "$1.out"
}
has() { grep -qF -- "$1" "$2"; }
requests_for() { grep -c "^GET .*$1 HTTP/1.0" "$work/plain.req"; }

# --- one table of scripted replies ------------------------------------------
run replies
check "replies: expected log" same_log replies
check "replies: 200 with a length copied" cmp -s len200.txt root/len200.ok
check "replies: 200 without a length copied" grep -qx "read until the server closes" nolen.txt
for f in short moved301 moved302 s304 s307 s404bare longline twoblanks hugelength; do
  check "replies: no file left by /$f" test ! -e "$f.txt"
done
check "replies: five digits accepted" grep -q "five digits are no status" fivedigits.txt
check "replies: a redirect is asked once and never followed" test "$(requests_for /moved301)" = 1
check "replies: the redirect target is never asked for" test "$(requests_for /target)" = 0
# The exact request, the Host header with the port under httpsendport.
sed -n '1,/^-- end of request/p' plain.req | tr -d '\r' > first.req
release=$(uname -r | sed -E 's/^([0-9]+)\.([0-9]+).*/\1.\2/')
printf '%s\n' "GET /len200 HTTP/1.0" "Connection: Keep-Alive" \
  "User-Agent: Korva/VX 15.1 (521.15.1.643) on Linux $release (x86_64)" "Host: 127.0.0.1" \
  "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*" "" "-- end of request" > want.req
[ "$(uname -m)" = x86_64 ] && check "request: exact bytes" diff -u want.req first.req
check "request: lines end in CR LF" bash -c "sed -n 1p '$work/plain.req' | grep -q \$'\\r\$'"
check "request: httpsendport puts the port into Host" grep -q "^Host: 127.0.0.1:$port"$'\r'"\$" plain.req
# Under debug each trace line ends once: a reply line traced as it came is
# not followed by an empty line.
printf 'set debug on\ncopy http://%s/len200 traced.txt\nset debug off\n' "$S" > traced.do
"$korva" -q < traced.do > traced.out 2>&1
check "debug: the status line traced" grep -qx "received: HTTP/1.0 200 OK" traced.out
check "debug: no empty line after a traced reply line" \
  bash -c "! grep -A1 -E '^(received: |Content-Length: )' traced.out | grep -qx ''"
check "debug: the progress line ends before the next trace" grep -qx "closesocket([0-9]*) = 0" traced.out

# --- a stalled reply: the time-out, and Break -----------------------------------
start=$(date +%s)
printf 'set timeout2 1\ncopy http://%s/stall stall.txt\n' "$S" > stall.do
"$korva" -q < stall.do > stall.out 2>&1
took=$(( $(date +%s) - start ))
check "stall: time-out reported" has "connection timed out" stall.out
check "stall: r(2)" has "r(2);" stall.out
check "stall: within seconds ($took)" test "$took" -lt 10
check "stall: no partial file" test ! -e stall.txt
printf 'copy http://%s/stall brk.txt\ndisplay "after"\n' "$S" > brk.do
asked=$(requests_for /stall)
start=$(date +%s)
"$korva" -q < brk.do > brk.out 2>&1 &
pid=$!
# Break once the server has the request (start-up may be slow), while the
# reply stalls.
for _ in $(seq 200); do [ "$(requests_for /stall)" -gt "$asked" ] && break; sleep 0.1; done
sleep 0.5
kill -INT "$pid"
wait "$pid"
took=$(( $(date +%s) - start ))
check "break: r(1)" has "r(1);" brk.out
check "break: the session goes on" grep -qx "after" brk.out
check "break: within seconds ($took)" test "$took" -lt 10
check "break: no partial file" test ! -e brk.txt

# --- a failed download never touches the file it was to replace ------------------
# Each case: an old target, "copy URL target, replace" (or append), the exact
# message and code, the old file byte for byte, and no temporary file left.
# NAME|PATH|OPTION|MESSAGE|CODE
cat > keep.cases <<'CASES'
short|/short|replace|unexpected end of file|612
s500|/s500|replace|server reported server error|675
nothttp|/nothttp|replace|unexpected response from server|674
endless|/endless|replace|reply too long from server: more than 1073741824 bytes without a stated length|691
shortapp|/short|append|unexpected end of file|612
s500app|/s500|append|server reported server error|675
CASES
while IFS='|' read -r name path opt msg code; do
  printf 'old contents of %s\n' "$name" > "keep_$name.txt"
  cp "keep_$name.txt" "keep_$name.orig"
  printf 'copy http://%s%s keep_%s.txt, %s\n' "$S" "$path" "$name" "$opt" > "keep_$name.do"
  "$korva" -q < "keep_$name.do" > "keep_$name.out" 2>&1
  check "keep $name: message" grep -qxF -- "$msg" "keep_$name.out"
  check "keep $name: r($code)" grep -qx "r($code);" "keep_$name.out"
  check "keep $name: old file unchanged" cmp -s "keep_$name.txt" "keep_$name.orig"
done < keep.cases
no_temporary() { ! ls -a | grep -q '^\.korva-'; }
check "keep: no temporary file left" no_temporary
# Break during a slow download with a stated length.
printf 'old contents of brk\n' > keep_brk.txt
cp keep_brk.txt keep_brk.orig
printf 'copy http://%s/slowlen keep_brk.txt, replace\ndisplay "after"\n' "$S" > keep_brk.do
"$korva" -q < keep_brk.do > keep_brk.out 2>&1 &
pid=$!
sleep 1.5
kill -INT "$pid"
wait "$pid"
check "keep break: --Break-- r(1)" bash -c "grep -qx -- '--Break--' keep_brk.out && grep -qx 'r(1);' keep_brk.out"
check "keep break: the session goes on" grep -qx "after" keep_brk.out
check "keep break: old file unchanged" cmp -s keep_brk.txt keep_brk.orig
# With checksums on, a copy that does not match its site's checksum file is
# refused before it replaces anything; one that matches replaces the file.
printf 'old contents of sum\n' > keep_sum.txt
cp keep_sum.txt keep_sum.orig
printf 'set checksum on\ncopy http://%s/a.txt keep_sum.txt, replace\n' "$S" > keep_sum.do
"$korva" -q < keep_sum.do > keep_sum.out 2>&1
check "keep sum: checksum error r(639)" grep -qx 'r(639);' keep_sum.out
check "keep sum: not copied" grep -qxF "http://$S/a.txt not copied" keep_sum.out
check "keep sum: old file unchanged" cmp -s keep_sum.txt keep_sum.orig
printf 'set checksum on\ncopy http://%s/b.txt keep_sum.txt, replace\n' "$S" > keep_sumok.do
"$korva" -q < keep_sumok.do > keep_sumok.out 2>&1
check "keep sum: a matching copy replaces" cmp -s keep_sum.txt root/b.txt
check "keep: no temporary file left after a checksum test" no_temporary
# A complete download replaces the old file, or is added to its end.
printf 'old\n' > keep_ok.txt
printf 'old\n' > keep_okapp.txt
printf 'copy http://%s/len200 keep_ok.txt, replace\ncopy http://%s/len200 keep_okapp.txt, append\n' "$S" "$S" \
  > keep_ok.do
"$korva" -q < keep_ok.do > keep_ok.out 2>&1
check "keep: a complete download replaces" cmp -s keep_ok.txt root/len200.ok
check "keep: a complete download is appended" cmp -s keep_okapp.txt <(printf 'old\n'; cat root/len200.ok)
check "keep: no temporary file left after success" no_temporary

# --- through a proxy ---------------------------------------------------------------
run proxy
check "proxy: expected log" same_log proxy
check "proxy: the target host is not looked up (copy made)" cmp -s proxied.txt root/a.txt
check "proxy: request line names the host and port" grep -q "^GET http://www.korva.example:80/a.txt HTTP/1.0"$'\r' plain.req
check "proxy: Proxy-Authorization" grep -q "^Proxy-Authorization: Basic dTpw"$'\r' plain.req
check "proxy: Proxy-Connection" grep -q "^Proxy-Connection: Keep-Alive"$'\r' plain.req
check "proxy: no request before the proxy host was set" test "$(grep -c 'empty-proxy' plain.req)" = 0

# --- packages, news and search over HTTP ----------------------------------------------
run packages
check "packages: expected log" same_log packages
check "packages: installed file, with CR LF" cmp -s ado/plus/m/mypkg.ado <(sed 's/$/\r/' root/site/mypkg.ado)
check "packages: text file with CR LF" cmp -s notes.txt <(printf 'unix\r\nline ends\r\n')
check "search: k and j sent" grep -q "^GET /websee.cgi?r=2&s=bds&o=w&j=a&k=regression+robust HTTP/1.0" plain.req
check "search: or gives j=o" grep -q "^GET /websee.cgi?r=2&s=bds&o=w&j=o&k=nothing HTTP/1.0" plain.req
check "search: letters and encoding" grep -q "^GET /websee.cgi?r=2&s=ffn&o=w&j=a&k=caf%C3%A9+x.y_z HTTP/1.0" plain.req
check "search: + refused before sending" test "$(grep -c 'k=a' plain.req | tr -d ' ')" = 0

# --- https with the test's own certificate authority -----------------------------------
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Korva test CA" \
  -keyout ca.key -out ca.pem > /dev/null 2>&1
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout srv.key -out srv.csr > /dev/null 2>&1
printf 'subjectAltName=IP:127.0.0.1\n' > srv.ext
openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile srv.ext \
  -out srv.pem > /dev/null 2>&1
tport=$(start_server tls --tls srv.pem srv.key)
printf 'copy https://127.0.0.1:%s/a.txt secure.txt\ncopy https://127.0.0.1:%s/nosuch.txt gone.txt\n' \
  "$tport" "$tport" > tls.do
KORVA_CA_FILE="$work/ca.pem" "$korva" -q < tls.do > tls.out 2>&1
check "https: copy with the test CA" cmp -s secure.txt root/a.txt
check "https: 404 is 601" has "r(601);" tls.out
check "https: nothing left for 404" test ! -e gone.txt
printf 'copy https://127.0.0.1:%s/a.txt refused.txt\n' "$tport" > tls2.do
"$korva" -q < tls2.do > tls2.out 2>&1
check "https: unknown authority refused (677)" has "r(677);" tls2.out
check "https: remote connection failed" has "remote connection failed" tls2.out
check "https: no partial file" test ! -e refused.txt
exit $fail
