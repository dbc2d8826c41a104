#!/usr/bin/env bash
# The file of a dd_include tag is named as the common open routine takes
# names: between double quotes it loses them, and a quote that only begins
# the name is part of it. A file that is not there is reported as not
# found, whatever file the name would give without its quote; what is no
# regular file is refused as such.
source "$(dirname "$0")/lib/common.sh" "$1"
printf 'plain file\n' > inc.txt
printf 'quoted name\n' > '"q.txt'
mkdir folder

# Name in the tag | line the run writes into the document.
cat > rows.txt <<'EOF2'
inc.txt|plain file
"inc.txt"|plain file
"q.txt|quoted name
"inc.txt|tag dd_include failed to find file "inc.txt
folder|tag dd_include: not a regular file: folder
EOF2
printf 'quietly log using out.txt, text replace nomsg\n_dyntext doc.txt, nostop\nquietly log close\n' > run.do
n=0
while IFS='|' read -r name line; do
    n=$((n + 1))
    printf '<<dd_include: %s>>\n' "$name" > doc.txt
    "$korva" -q < run.do > screen.txt 2>&1
    check "row $n ($name)" grep -qxF -- "$line" out.txt
    [ $fail = 0 ] || { cat out.txt; break; }
done < rows.txt
exit $fail
