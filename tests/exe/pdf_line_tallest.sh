#!/usr/bin/env bash
# A line of a paragraph is as tall as the tallest run on it, also when the
# run after it does not fit and goes to the next line: the words of one
# line never reach into the line above or below. A one-line paragraph,
# then one of a 10-point run, a 30-point run (or image) and a 40-point word
# too long to join them, in a 123-point width. Read back with pdftotext
# -bbox (word boxes) and pdfimages.
source "$(dirname "$0")/lib/common.sh" "$1"
for tool in pdftotext python3; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool missing"; exit 77; }
done
python3 "$(dirname "$0")/lib/black_png.py" pic.png 10 10

# the middle run | what must stand below the first paragraph (a word, or
# the image as the page content places it)
cases='_pdf_paragraph_add_string(q, "<%fs:30,>BB ")|BB
_pdf_paragraph_add_image(q, "pic.png", 30, 30)|image'

while IFS='|' read -r middle word; do
  cat > job.do <<EOF
kavu
h = _pdf_new()
p = _pdf_paragraph_new()
_pdf_paragraph_add_string(p, "<%%>first line")
_pdf_add_paragraph(h, p)
q = _pdf_paragraph_new()
_pdf_paragraph_set_rightIndent(q, 400)
_pdf_paragraph_add_string(q, "<%fs:10,>aa ")
$middle
_pdf_paragraph_add_string(q, "<%fs:40,>CCCCCCCCC")
_pdf_add_paragraph(h, q)
_pdf_save(h, "tall.pdf")
end
EOF
  rm -f tall.pdf
  "$korva" -q < job.do > job.out 2>&1
  pdftotext -bbox tall.pdf - 2> /dev/null > words.txt
  check "$middle: $word stands below the line above it" python3 - "$word" <<'PY'
import re, sys, zlib
words = [(float(a), float(b), w) for a, b, w in re.findall(r'yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)<', open('words.txt').read())]
above = max(b for a, b, w in words if w == 'first')
if sys.argv[1] == 'image':
    data = open('tall.pdf', 'rb').read()
    boxes = []
    for m in re.finditer(rb'stream\r?\n', data):
        end = data.find(b'endstream', m.end())
        try:
            out = zlib.decompress(data[m.end():end]).decode('latin-1')
        except zlib.error:
            continue
        boxes += [(841.89 - float(y) - float(h), 841.89 - float(y)) for h, y in
                  re.findall(r'[0-9.]+ 0 0 ([0-9.]+) [0-9.]+ ([0-9.]+) cm', out)]
    tops = [t for t, b in boxes]
    bottoms = [b for t, b in boxes]
else:
    tops = [a for a, b, w in words if w == sys.argv[1]]
    bottoms = [b for a, b, w in words if w == sys.argv[1]]
lower = [a for a, b, w in words if w.startswith('C')]
# It stands below the first paragraph, and the long word's first line
# starts below it.
ok = bool(tops) and min(tops) >= above - 0.01 and bool(lower) and min(lower) >= max(bottoms) - 0.01
if not ok:
    print('words:', words, 'tops:', tops)
sys.exit(0 if ok else 1)
PY
done <<< "$cases"
exit $fail
