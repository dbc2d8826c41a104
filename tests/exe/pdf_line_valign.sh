#!/usr/bin/env bash
# A paragraph's vertical alignment places the text runs of a line that are
# lower than its tallest run, an image among them: a 12-point word beside a
# 40-point-high image, in the first line of a document (its top at 36, the
# line 42 points high with the spacing of 2). Read back with pdftotext
# -bbox: the word's top is its baseline less Helvetica's ascent (8.616).
source "$(dirname "$0")/lib/common.sh" "$1"
for tool in pdftotext python3; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool missing"; exit 77; }
done
python3 "$(dirname "$0")/lib/black_png.py" pic.png 20 40

# alignment | baseline from the page top
#   top: line top + the word's line height less its gap (36 + 13.872 - 2.772)
#   center: the bottom placement raised by half the room above the word
#   bottom: line bottom less the gap and the word's descent (78 - 2 - 2.484)
#   baseline: the image's bottom (78 - 2)
cases='top|47.1
center|60.452
bottom|73.516
baseline|76'

while IFS='|' read -r align base; do
  cat > job.do <<EOF
kavu
h = _pdf_new()
p = _pdf_paragraph_new()
_pdf_paragraph_set_valignment(p, "$align")
_pdf_paragraph_add_image(p, "pic.png", 20, 40)
_pdf_paragraph_add_string(p, "<%%>word")
_pdf_add_paragraph(h, p)
_pdf_save(h, "line.pdf")
end
EOF
  rm -f line.pdf
  "$korva" -q < job.do > job.out 2>&1
  got=$(pdftotext -bbox line.pdf - 2> /dev/null | sed -n 's/.*yMin="\([0-9.]*\)".*>word<.*/\1/p')
  check "$align: the word's baseline is at $base (its top at ${got:-none})" \
    python3 -c "import sys; sys.exit(0 if '$got' and abs(float('$got') + 8.616 - $base) < 0.01 else 1)"
done <<< "$cases"
exit $fail
