#!/usr/bin/env bash
# An absolute link of a dd_graph tag (the absolute attribute, or the
# dd_graph_pathtype setting) names the image file written, from the root,
# whatever base folder the run was given: none, a relative one or an
# absolute one. Relative links stay relative to the base folder. Each row
# draws a graph, runs its document and looks for the file the link names.
source "$(dirname "$0")/lib/common.sh" "$1"
[ -f "${JAVA_HOME:-/usr/lib/jvm/default-java}/lib/server/libjvm.so" ] || exit 77
mkdir -p out/img
root=$(cd "$work" && pwd -P)

# _dyntext options | setting | tag attributes | document text | file written
cat > rows.txt <<EOF2
||absolute saving(f1)|<img src="file://$root/f1.svg" >|f1.svg
|set dd_graph_pathtype absolute|markdown saving(f1)|![](file://$root/f1.svg)|f1.svg
||absolute pathonly nourlencode saving(f1)|$root/f1.svg|f1.svg
basedir(out)||absolute saving(f1)|<img src="file://$root/out/f1.svg" >|out/f1.svg
basedir(out)||absolute basepath(img) saving(f1)|<img src="file://$root/out/img/f1.svg" >|out/img/f1.svg
basedir($root/out)||absolute saving(f1)|<img src="file://$root/out/f1.svg" >|out/f1.svg
basedir(out)||saving(f1)|<img src="f1.svg" >|out/f1.svg
basedir(out)||relative basepath(img) saving(f1)|<img src="img/f1.svg" >|out/img/f1.svg
EOF2
n=0
draw='gdi init 6 4 255 255 255\ngdi line 1000 1000 20000 5000\ngdi end'
while IFS='|' read -r opts setting attrs text file; do
    n=$((n + 1))
    rm -rf f1.svg out/f1.svg out/img/f1.svg
    printf "$draw"'\n%s\nquietly log using log.txt, text replace nomsg\n' "$setting" > run.do
    printf '_dyntext doc.txt, nostop %s\nquietly log close\n' "$opts" >> run.do
    printf 'T <<dd_graph: %s>>\n' "$attrs" > doc.txt
    "$korva" -q < run.do > screen.txt 2>&1
    check "row $n ($opts $setting $attrs): the link" grep -qxF -- "T $text" log.txt
    check "row $n ($opts $setting $attrs): the file" test -s "$file"
    [ $fail = 0 ] || { cat log.txt; break; }
done < rows.txt
exit $fail
