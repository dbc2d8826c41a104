#!/usr/bin/env bash
# Help, pages and completion on a terminal, and what needs a real process:
# the console help pager's "b" and "q" on a pseudo-terminal, _view pages
# there, Tab completion in the line editor, the browser and manual links
# without a program to open them, Break and a failing write during log
# translate, and the web part of _search against a loopback server.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/common.sh" "$1"
py=/usr/bin/python3
trap 'touch "$work/stop"; sleep 0.3; rm -rf "$work"' EXIT

# --- fixtures -----------------------------------------------------------------
for i in $(seq 1 12); do printf 'topic line %02d\n' "$i"; done > lines.body
{ printf '{kmcl}\n'; cat lines.body; } > paged.krhlp
printf 'A note with {braces}.\n' > notes.txt
printf '{kmcl}\n{bf:interpreted} KMCL\n' > x.kmcl
printf '{kmcl}\nThe help of viewed.\n' > viewed.krhlp
printf '.e [R] fallback\n.t Found by the search\n.k fallback\n' > korva1.key

# --- the pager on a pseudo-terminal --------------------------------------------
# The text as the terminal shows it: what a line clear (CR, ESC [ K) erases
# left out, the other escapes and the carriage returns too.
plain() { sed -e 's/.*\r\x1b\[K//' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$1"; }

# Pages of 5 lines: "b" at a pause shows the lines again from two pages
# back (here from the start) after two empty lines; "q" stops the text with
# Break.
# A key at the pause acts as it is pressed, without Enter.
printf '%s\n' \
  'set more on\r	. ' 'set pagesize 5\r	. ' \
  'chelp paged\r	more' ' 	topic line 05' 'b	more' ' 	more' ' 	more' ' 	. ' \
  'chelp paged\r	more' 'q	r(1);' 'set more off\r	. ' 'display "after"\r	after' > pager.steps
"$py" "$here/lib/pty_steps.py" "$korva" pager.steps > pager.raw 2> pager.err
rc=$?
plain pager.raw | grep -E '^(topic line [0-9]+|)$' > pager.lines
check "pager: session ran (got $rc)" test "$rc" -eq 0
# The first chelp counts its pages from its own first line (the lines of
# the commands before it count for nothing): the text's empty first line
# and lines 1 to 4, then lines 5 to 9, "b", lines 1 to 9 again and on to
# 12; the lines shown again start with two empty lines and the text's first
# line, which is empty too.
first=$(awk '/^topic line/{n++} /^topic line 12/{exit} END{print n}' pager.lines)
check "pager: the lines before b shown twice ($first topic lines)" test "$first" -eq 21
check "pager: b repeats line 01" test "$(sed -n '1,/topic line 12/p' pager.lines | grep -c '^topic line 01$')" -eq 2
check "pager: the empty lines before the lines shown again" \
  test "$(awk '/topic line 05/{on=1; next} on && /topic line 01/{exit} on && /^$/{n++} END{print n}' pager.lines)" = 3
plain pager.raw | awk '/\. chelp paged/{n++} n >= 3' > second.txt
check "pager: q stops the second text with Break" grep -qx "r(1);" second.txt
check "pager: nothing after q" bash -c "! grep -q 'topic line 0[5-9]' second.txt"
check "pager: the session goes on" bash -c "sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' pager.raw | grep -qx after"
[ "$fail" -ne 0 ] && { plain pager.raw; cat pager.err; }

# --- _view pages on a pseudo-terminal -------------------------------------------
printf '%s\n' \
  'set searchdefault local\r' \
  '_view help viewed\r	The help of viewed.' \
  '_view notes.txt\r	{braces}' \
  '_view x.kmcl\r	KMCL' \
  '_view help fallback\r	Found by the search' \
  '_view update query, from("http://nohost.invalid")\r	return to the previous screen' > view.steps
"$py" "$here/lib/pty_steps.py" "$korva" view.steps > view.raw 2> view.err
rc=$?
plain view.raw > view.txt
check "view: session ran (got $rc)" test "$rc" -eq 0
check "view: the help page" grep -qx "The help of viewed." view.txt
check "view: notes.txt with its braces" grep -qx "A note with {braces}." view.txt
check "view: x.kmcl interpreted" grep -qx "interpreted KMCL" view.txt
check "view: the search for a topic without help" grep -q "search for fallback" view.txt
check "view: the search found the entry" grep -q "^\[R\]     fallback" view.txt
check "view: the update page's code" grep -qx "r(631);" view.txt
check "view: the back line" grep -qx "(click here to return to the previous screen)" view.txt
[ "$fail" -ne 0 ] && { cat view.txt; cat view.err; }

# --- Tab in the line editor ------------------------------------------------------
printf '%s\n' \
  'set obs 1\r' 'generate price = 11\r' 'generate pricesq = 121\r' 'generate weight = 3012\r' \
  'display we\t\r	3012' 'display pr\t	pricesq' 'sq\r	121' 'clear\r	. ' > tab.steps
"$py" "$here/lib/pty_steps.py" "$korva" tab.steps > tab.raw 2> tab.err
rc=$?
plain tab.raw > tab.txt
check "tab: session ran (got $rc)" test "$rc" -eq 0
check "tab: we completed to weight" grep -qx "3012" tab.txt
check "tab: the candidates listed under the line" grep -q "price  *pricesq" tab.txt
check "tab: pr completed to price, then typed on" grep -qx "121" tab.txt
[ "$fail" -ne 0 ] && { cat tab.txt; cat tab.err; }

# --- browser and manuals without a program to open them --------------------------
mkdir -p inst/ado/base inst/docs empty
touch inst/iskorva.150
printf '03 Feb 2020\n' > inst/ado/base/update
printf '%%PDF-1.4\n' > inst/docs/r.pdf
printf '_view browse http://www.example.com\n_view manpage r 12\n' > noopener.do
KORVA_HOME="$work/inst" PATH="$work/empty" "$korva" -q < noopener.do > noopener.out 2>&1
check "no opener: the browser message" grep -qx "Could not find browser." noopener.out
check "no opener: the installation folder named" grep -qx "Make sure korva.html exists in $work/inst/." noopener.out
check "no opener: a PDF reader is required" grep -q "VIEWER_MSGBOX_PDF_READER_REQUIRED" noopener.out
check "no opener: the tips page named" grep -q 'href="https://www.korva.example/support/pdf-do' noopener.out
[ "$fail" -ne 0 ] && cat noopener.out

# --- log translate: Break deletes the destination --------------------------------
mkfifo slow.kmcl
printf 'log translate slow broken\ndisplay "goes on"\n' > brk.do
"$korva" -q < brk.do > brk.out 2>&1 &
pid=$!
# The writer's open of the FIFO returns only once korva has opened it to
# translate, so the marker file says the command is under way: the Break is
# sent then, and the rest of the file follows only after it, however slowly
# a loaded machine runs either side.
{ printf '{kmcl}\n'; head -c 600 /dev/zero | tr '\0' 'a'; printf '\n'; : > opened
  for _ in $(seq 600); do [ -e sent ] && break; sleep 0.05; done
  sleep 0.3; printf 'more\n'; } > slow.kmcl &
writer=$!
for _ in $(seq 600); do [ -e opened ] && break; sleep 0.05; done
sleep 0.2
kill -INT "$pid"
: > sent
wait "$writer"
wait "$pid"
check "translate break: r(1)" grep -qx "r(1);" brk.out
check "translate break: no destination left" test ! -e broken.log
check "translate break: the session goes on" grep -qx "goes on" brk.out
[ "$fail" -ne 0 ] && cat brk.out

# --- log translate: a failing write deletes the destination and gives 693 ----------
{ printf '{kmcl}\n'; for i in $(seq 1 400); do printf 'a line of the translated file %d\n' "$i"; done; } > big.kmcl
printf 'log translate big full\nlog html big fullh\ndisplay "goes on"\n' > full.do
( trap '' XFSZ; ulimit -f 8; "$korva" -q < full.do > full.out 2>&1 )
check "failed write: 693 twice" test "$(grep -c '^r(693);$' full.out)" -eq 2
check "failed write: the message" grep -q "I/O error on write" full.out
check "failed write: no text destination left" test ! -e full.log
check "failed write: no HTML destination left" test ! -e fullh.html
check "failed write: no written note" bash -c "! grep -q 'written)' full.out"
[ "$fail" -ne 0 ] && cat full.out

# --- the web part of _search against a loopback server -----------------------------
mkdir -p root
cat > routes.json <<'EOF'
{
 "/websee.cgi": {
  "raw": "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n@net:describe robreg!robreg@ robust regression from the web\n"
 }
}
EOF
"$py" "$here/lib/http_server.py" --root root --routes routes.json --log web.req --port-file web.port \
  --lifetime 60 --stop-file "$work/stop" > /dev/null 2>&1 &
for _ in $(seq 100); do [ -s web.port ] && break; sleep 0.1; done
port=$(cat web.port)
cat > web.do <<EOF
set httpproxy on
set httpproxyhost 127.0.0.1
set httpproxyport $port
_search regression robust, net
display r(matches) " " r(entries)
_search fallback, all
display r(matches) " " r(entries)
set searchdefault net
_view search regression
EOF
"$korva" -q < web.do > web.out 2>&1
check "web: the query sent through the proxy" grep -q "^GET http://search.korva.example:80/websee.cgi?r=2&s=bds&o=w&j=a&k=regression+robust HTTP/1.0" web.req
check "web: the web title" grep -qx "Web resources from Korva and other users" web.out
check "web: the reply shown" grep -q "robreg robust regression from the web" web.out
check "web: net alone searches no index file" bash -c "! sed -n '1,/display r(matches)/p' web.out | grep -q 'Search of official'"
check "web: all searches both" bash -c "grep -q '^\[R\]     fallback' web.out"
check "web: the counts of the index part" grep -qx "1 1" web.out
check "web: the search page searches the web" test "$(grep -c "websee.cgi" web.req)" -ge 3
[ "$fail" -ne 0 ] && { cat web.out; cat web.req; }
exit $fail
