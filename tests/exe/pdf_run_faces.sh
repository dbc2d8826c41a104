#!/usr/bin/env bash
# A paragraph run whose tag asks for bold or italic without naming a family
# is drawn in that face of the paragraph's family (the document's when the
# paragraph has none), the standard fonts' faces among them: read back with
# pdffonts, one document per case, and _pdf_add_paragraph() answering 0.
source "$(dirname "$0")/lib/common.sh" "$1"
command -v pdffonts > /dev/null || { echo "skipped: pdffonts missing"; exit 77; }

# document font | paragraph font | run tag | face the run is drawn in
cases='Helvetica|||<%fst:2,>|Helvetica-Bold
Times|||<%fst:4,>|Times-Italic
Times|Bold||<%fst:4,>|Times-Italic
Times|Bold Italic||<%fst:2,>|Times-Bold
Courier|Italic||<%fst:6,>|Courier-BoldOblique
Helvetica||Courier|<%fst:2,>|Courier-Bold
Helvetica||Courier Bold|<%fst:4,>|Courier-Oblique
Helvetica||Times|<%fst:6,>|Times-BoldItalic'

k=0
while IFS='|' read -r dfont dstyle pfont tag want; do
  k=$((k + 1))
  pfam=${pfont%% Bold}
  pstyle=
  [ "$pfam" != "$pfont" ] && pstyle=Bold
  {
    echo 'kavu'
    echo 'h = _pdf_new()'
    if [ -n "$dstyle" ]; then echo "_pdf_set_font(h, \"$dfont\", \"$dstyle\")"; else echo "_pdf_set_font(h, \"$dfont\")"; fi
    echo 'p = _pdf_paragraph_new()'
    if [ -n "$pstyle" ]; then echo "_pdf_paragraph_set_font(p, \"$pfam\", \"$pstyle\")";
    elif [ -n "$pfont" ]; then echo "_pdf_paragraph_set_font(p, \"$pfam\")"; fi
    echo '_pdf_paragraph_add_string(p, "<%%>plain ")'
    echo "_pdf_paragraph_add_string(p, \"${tag}styled\")"
    echo 'printf("added %g\n", _pdf_add_paragraph(h, p))'
    echo "_pdf_save(h, \"case$k.pdf\")"
    echo 'end'
  } > job$k.do
  "$korva" -q < job$k.do > job$k.out 2>&1
  what="document $dfont $dstyle, paragraph ${pfont:-none}, tag $tag"
  check "$what: the paragraph is drawn" grep -q '^added 0$' job$k.out
  check "$what: the run is drawn in $want" bash -c "pdffonts case$k.pdf 2> /dev/null | awk 'NR > 2 {print \$1}' | grep -qx '$want'"
done <<< "$cases"
exit $fail
