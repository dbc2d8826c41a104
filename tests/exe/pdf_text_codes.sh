#!/usr/bin/env bash
# Characters shown by the _pdf_*() built-ins in an embedded TrueType font
# (DejaVu Sans, and the fallback fonts it calls in) are read back by poppler
# as the characters written (pdftotext through the fonts' ToUnicode maps)
# and are drawn with their own glyphs (dark pixels on a 72 dpi rendering).
# One page per character: Latin-1, the euro sign, a CJK ideograph from a
# fallback font, and characters from U+E000 on, whose codes the UTF-8 CMap
# folds before they become CIDs: a ligature, the replacement character,
# fullwidth letters and a private-use character (no glyph anywhere, so
# only its text is checked). Bytes that start no well-formed character are
# each shown as the replacement character, as the kernel reads them.
source "$(dirname "$0")/lib/common.sh" "$1"
for tool in pdftotext pdftoppm python3; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool missing"; exit 77; }
done
fc-list : family 2> /dev/null | grep -q 'DejaVu Sans' || { echo "skipped: no DejaVu Sans"; exit 77; }

# code point, whether a glyph must be drawn
cases="00E9 1
20AC 1
4E2D 1
FB01 1
FFFD 1
FF21 1
E000 0"

python3 - "$cases" <<'EOF'
import sys
lines = ['kavu', 'h = _pdf_new()', '_pdf_set_font(h, "DejaVu Sans")', '_pdf_set_fontsize(h, 60)']
for k, row in enumerate(sys.argv[1].split('\n')):
    cp = int(row.split()[0], 16)
    if k:
        lines.append('_pdf_add_newpage(h)')
    lines += ['p = _pdf_paragraph_new()', '_pdf_paragraph_add_string(p, "<%%%%>%s")' % chr(cp),
              '_pdf_add_paragraph(h, p)']
lines += ['_pdf_save(h, "codes.pdf")', 'end']
open('job.do', 'w', encoding='utf-8').write('\n'.join(lines) + '\n')
EOF
"$korva" -q < job.do > job.out 2>&1
check "the document is saved" test -s codes.pdf

page=0
while read -r cp glyph; do
  page=$((page + 1))
  got=$(pdftotext -f $page -l $page codes.pdf - 2> /dev/null | python3 -c "import sys; print(' '.join('%04X' % ord(c) for c in sys.stdin.read() if not c.isspace()))")
  check "U+$cp reads back as itself (read: $got)" test "$got" = "$cp"
  if [ "$glyph" = 1 ]; then
    pdftoppm -r 72 -gray -f $page -l $page codes.pdf page > /dev/null 2>&1
    dark=$(python3 -c "
import glob
data = open(sorted(glob.glob('page-*.pgm'))[-1], 'rb').read()
parts = data.split(b'\n', 3)
print(sum(1 for b in parts[3] if b < 128))")
    rm -f page-*.pgm
    check "U+$cp is drawn with a glyph ($dark dark pixels)" test "$dark" -gt 40
  fi
done <<< "$cases"

# bytes between a and b (as Kavu char() codes) | what reads back between them
bad='255|FFFD
192 128|FFFD FFFD
237 160 128|FFFD FFFD FFFD
240 159 152|FFFD FFFD FFFD
226 130|FFFD FFFD'
{
  echo 'kavu'
  echo 'h = _pdf_new()'
  echo '_pdf_set_font(h, "DejaVu Sans")'
  k=0
  while IFS='|' read -r bytes want; do
    k=$((k + 1))
    [ $k -gt 1 ] && echo '_pdf_add_newpage(h)'
    expr=$(for b in $bytes; do printf ' + char(%s)' "$b"; done)
    echo 'p = _pdf_paragraph_new()'
    echo "_pdf_paragraph_add_string(p, \"<%%>a\"$expr + \"b\")"
    echo '_pdf_add_paragraph(h, p)'
  done <<< "$bad"
  echo '_pdf_save(h, "bad.pdf")'
  echo 'end'
} > bad.do
"$korva" -q < bad.do > bad.out 2>&1
page=0
while IFS='|' read -r bytes want; do
  page=$((page + 1))
  got=$(pdftotext -f $page -l $page bad.pdf - 2> /dev/null | python3 -c "import sys; print(' '.join('%04X' % ord(c) for c in sys.stdin.read() if not c.isspace()))")
  check "bytes $bytes read back as $want (read: $got)" test "$got" = "0061 $want 0062"
done <<< "$bad"
exit $fail
