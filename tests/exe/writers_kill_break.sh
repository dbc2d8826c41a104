#!/usr/bin/env bash
# Writers that replace a file, stopped while they write: Break (SIGINT to a
# batch run) ends each with r(1), the old file keeps its bytes and no
# temporary file is left; kill -9 leaves the old file whole as well (the
# temporary file it leaves goes at a later write in the folder, see
# writer_temp_left.sh). Cases: copy of a local file (replacing a file and
# adding to one) and of a download that stalls. Each writer is stopped
# once its temporary file has appeared beside the target, that is, while
# it writes; a copy in place would have cut the old file short by then.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/common.sh" "$1"
py=/usr/bin/python3
trap 'touch "$work/stop"; sleep 0.5; rm -rf "$work"' EXIT
no_temp() { ! ls -a | grep -q '^\.korva-'; }

# A loopback server whose reply announces 100,000 bytes and stalls after
# the first few.
printf '{"/slow": {"raw": "HTTP/1.0 200 OK\\r\\nContent-Length: 100000\\r\\n\\r\\nthe first part", "stall": 30}}\n' > routes.json
"$py" "$here/lib/http_server.py" --root "$work" --routes routes.json --log server.req --port-file server.port \
  --lifetime 150 --stop-file "$work/stop" > /dev/null 2>&1 &
for _ in $(seq 100); do [ -s server.port ] && break; sleep 0.1; done
[ -s server.port ] || { echo "FAILED: the test server did not start"; exit 1; }
S=127.0.0.1:$(cat server.port)
# A source of 1 GiB (a sparse file: it costs no disk, its copy would): the
# copy is stopped long before its end, and a file-size limit of 512 MiB
# bounds what a copy that is not stopped can write.
truncate -s 1G big.src

# stop_case LABEL SIGNAL COMMAND: an old target.txt, COMMAND in a batch
# run, SIGNAL once the temporary file is there.
stop_case() {
  local label=$1 sig=$2 cmd=$3 pid ended=0
  rm -f target.txt job.log
  ls -a | grep '^\.korva-' | xargs -r rm -f
  printf 'the old file, whole\n' > target.txt
  cp target.txt before.txt
  printf 'display "started"\ncapture noisily %s\ndisplay "rc=" _rc\n' "$cmd" > job.do
  # Writes past the limit fail (the signal ignored, as EFBIG).
  (trap '' XFSZ; ulimit -f 524288; exec "$korva" -q -b do job.do < /dev/null > batch.out 2>&1) &
  pid=$!
  # The log is made beside its name and renamed too: the writer's
  # temporary file is the one that shows after the log says "started".
  for _ in $(seq 3000); do grep -qx started job.log 2> /dev/null && ls -a | grep -q '^\.korva-' && break; kill -0 "$pid" 2> /dev/null || break; sleep 0.01; done
  check "$label, $sig: stopped while it writes" bash -c 'ls -a | grep -q "^\.korva-"'
  kill "-$sig" "$pid" 2> /dev/null
  for _ in $(seq 300); do kill -0 "$pid" 2> /dev/null || { ended=1; break; }; sleep 0.1; done
  [ "$ended" = 1 ] || kill -KILL "$pid"
  { wait "$pid"; } 2> /dev/null
  check "$label, $sig: ends" test "$ended" = 1
  check "$label, $sig: the old file kept" cmp -s target.txt before.txt
  if [ "$sig" = INT ]; then
    check "$label, $sig: r(1)" grep -qx "rc=1" job.log
    check "$label, $sig: no temporary file" no_temp
  fi
}
while IFS='|' read -r label cmd; do
  for sig in INT KILL; do stop_case "$label" "$sig" "$cmd"; done
done <<CASES
copy, replace|copy big.src target.txt, replace
copy, append|copy big.src target.txt, append
copy of a download, replace|copy http://$S/slow target.txt, replace
CASES
exit $fail
