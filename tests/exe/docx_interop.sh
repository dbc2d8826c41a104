#!/usr/bin/env bash
# Word documents that Korva writes are read by an independent reader
# (python3-docx): paragraph texts, runs' bold, italic and size, tables with
# added and removed rows and columns, a table inside a cell, an image at
# its size, the page in landscape. A document that python3-docx wrote is
# loaded, read back and extended by Korva.
reader="$(cd "$(dirname "$0")" && pwd)/lib/docx_read.py"
source "$(dirname "$0")/lib/common.sh" "$1"
py=/usr/bin/python3
[ -f "${JAVA_HOME:-/usr/lib/jvm/default-java}/lib/server/libjvm.so" ] || exit 77
"$py" -c 'import docx' 2>/dev/null || exit 77
has() { grep -qF -- "$1" "$2"; }

# A 4 x 3 PNG image.
"$py" - <<'EOF'
import struct, zlib
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
raw = b"".join(b"\x00" + b"\xff\x00\x00" * 4 for _ in range(3))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, 2, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open("dot.png", "wb").write(png)
EOF

cat > write.do <<'EOF'
kavu
d = _docx_new()
_docx_set_font(d, "DejaVu Sans"), _docx_set_landscape(d)
_docx_paragraph_new(d, "Title"), _docx_text_set_bold(d, 1), _docx_text_set_size(d, 16)
_docx_paragraph_new(d, "plain ")
_docx_paragraph_add_text(d, "italic"), _docx_text_set_italic(d, 1)
_docx_paragraph_add_text(d, " €uro 😀")
t = _docx_new_table(d, 2, 3)
_docx_table_mod_cell(d, t, 1, 1, "a"), _docx_table_mod_cell(d, t, 1, 2, "b"), _docx_table_mod_cell(d, t, 2, 3, "f")
_docx_table_mod_cell(d, t, 1, 2, "+", 1)
_docx_table_add_row(d, t, 2, 1), _docx_table_mod_cell(d, t, 3, 1, "new")
_docx_table_del_column(d, t, 3), _docx_table_add_column(d, t, 0), _docx_table_mod_cell(d, t, 1, 1, "z")
inner = _docx_new_table(d, 1, 2, 1)
_docx_table_mod_cell(d, inner, 1, 1, "in1"), _docx_table_mod_cell(d, inner, 1, 2, "in2")
_docx_table_mod_cell_table(d, t, 3, 3, inner, 0)
_docx_image_add(d, "dot.png"), _docx_image_add(d, "dot.png", 1, 40), _docx_image_add(d, "nosuch.png")
_docx_paragraph_new(d, "end")
_docx_save(d, "k.docx")
end
EOF
"$korva" -q < write.do > out.txt 2>&1
"$py" "$reader" k.docx > read.txt 2>&1
cat > want.txt <<'EOF'
para 1: 'Title' ['Title' b1 i- s16]
para 2: 'plain italic €uro 😀' ['plain ' b- i- s-; 'italic' b- i1 s-; ' €uro 😀' b- i- s-]
para 3: '' ['' b- i- s-]
para 4: '' ['' b- i- s-]
para 5: 'end' ['end' b- i- s-]
table 1:
  row 1: z | a | b+
  row 2:  |  | 
  row 3:  | new | 
  cell 3,3 table:
    row 1: in1 | in2
image 1: 4x3
image 2: 40x30
page: 15840x12240 landscape
EOF
check "python3-docx reads what Korva wrote" diff -u want.txt read.txt
check "missing image file answers -5" has "-5  |" out.txt

# --- a document written by python3-docx ----------------------------------------
"$py" - <<'EOF'
import docx
d = docx.Document()
d.add_heading("Fixture", 1)
p = d.add_paragraph("one ")
p.add_run("two").bold = True
t = d.add_table(rows=2, cols=2)
t.cell(0, 0).text = "x"
t.cell(1, 1).text = "y"
d.save("py.docx")
EOF
cat > load.do <<'EOF'
kavu
d = _docx_load("py.docx")
n = _docx_getmainbodyparts_num(d)
s = ""
for (i = 0; i < n; i++) { _docx_getmainbodypart(d, i, s); printf("part %g: %s\n", i, s); }
_docx_table_get_info(d, "count")
_docx_query_table(d, 0), _docx_table_query_row(d, 0, 1)
_docx_table_mod_cell(d, 0, 1, 2, "added")
_docx_paragraph_new(d, "from Korva")
_docx_save(d, "py2.docx")
end
EOF
"$korva" -q < load.do > out2.txt 2>&1
check "fixture parts read" has "part 0: Fixture" out2.txt
check "fixture runs joined" has "part 1: one two" out2.txt
check "fixture table read" has "part 2: x" out2.txt
check "fixture table: count, rows, cells" grep -qE "^  1 +\| +2 +2 +\|" out2.txt
"$py" "$reader" py2.docx > read2.txt 2>&1
check "extended fixture: heading kept" has "para 1: 'Fixture'" read2.txt
check "extended fixture: bold run kept" has "'two' b1" read2.txt
check "extended fixture: new paragraph" has "para 3: 'from Korva'" read2.txt
check "extended fixture: cell written" has "row 1: x | added" read2.txt
"$py" -c 'import docx; d = docx.Document("py2.docx"); print(d.paragraphs[0].style.name)' > style.txt 2>&1
check "extended fixture: styles part kept" has "Heading 1" style.txt

# --- paragraph styles -----------------------------------------------------------
# Every style a paragraph is given is defined in the document's styles part,
# in a new document and in one python3-docx wrote: the reader finds each
# paragraph's style by its id and gives its name.
cat > styles.do <<'EOF'
kavu
d = _docx_new()
names = ("Normal", "Title", "Subtitle", "Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6", "Heading7", "Heading8", "Heading9", "Korva Note", "Heading1")
for (i = 1; i <= cols(names); i++) _docx_paragraph_new_styledtext(d, "p" + strofreal(i), names[i])
_docx_save(d, "st.docx")
e = _docx_load("py.docx")
_docx_paragraph_new_styledtext(e, "q1", "Heading2"), _docx_paragraph_new_styledtext(e, "q2", "KorvaOwn")
_docx_save(e, "st2.docx")
end
EOF
"$korva" -q < styles.do > out_st.txt 2>&1
"$py" - st.docx st2.docx > read_st.txt 2>&1 <<'PY'
import sys, zipfile, docx
for f in sys.argv[1:]:
    d = docx.Document(f)
    print(f, [(p.text, p.style.style_id, p.style.name) for p in d.paragraphs if p.text[:1] in "pq"])
    ids = [s.style_id for s in d.styles]
    print(f, "unique ids", len(ids) == len(set(ids)))
    print(f, "styles part", "word/styles.xml" in zipfile.ZipFile(f).namelist())
PY
cat > want_st.txt <<'EOF'
st.docx [('p1', 'Normal', 'Normal'), ('p2', 'Title', 'Title'), ('p3', 'Subtitle', 'Subtitle'), ('p4', 'Heading1', 'Heading 1'), ('p5', 'Heading2', 'Heading 2'), ('p6', 'Heading3', 'Heading 3'), ('p7', 'Heading4', 'Heading 4'), ('p8', 'Heading5', 'Heading 5'), ('p9', 'Heading6', 'Heading 6'), ('p10', 'Heading7', 'Heading 7'), ('p11', 'Heading8', 'Heading 8'), ('p12', 'Heading9', 'Heading 9'), ('p13', 'Korva Note', 'Korva Note'), ('p14', 'Heading1', 'Heading 1')]
st.docx unique ids True
st.docx styles part True
st2.docx [('q1', 'Heading2', 'Heading 2'), ('q2', 'KorvaOwn', 'KorvaOwn')]
st2.docx unique ids True
st2.docx styles part True
EOF
check "every paragraph style is defined" diff -u want_st.txt read_st.txt

# --- tables from a named matrix and from Kavu values ---------------------------
cat > fill.do <<'EOF'
matrix M = (1.5, 2, 3 \ -4, ., 6e10)
matrix rownames M = r1 r2
matrix colnames M = alpha beta gamma
kavu
d = _docx_new()
_docx_add_matrix(d, "M", "%9.2f", 1, 1)
_docx_add_matrix(d, "M", "abc", 0, 0)
_docx_add_matrix(d, "nosuch", "%9.2f", 1, 1), _docx_add_matrix(d, "M", "%5s", 0, 1, 0)
_docx_add_kavu(d, (1+2i, 1-2i, 0+2i, 3+0i, 0+0i), "%9.2f")
_docx_add_kavu(d, (1.75, . \ .a, -2), "%6.1f")
_docx_add_kavu(d, ("a", "" \ "€", "x" + 3000 * "é"), "")
_docx_add_kavu(d, J(0, 3, .), "")
_docx_add_kavu(d, &d, "")
_docx_add_kavu(99, (1, 2), "")
_docx_save(d, "fill.docx")
end
EOF
"$korva" -q < fill.do > out3.txt 2>&1
"$py" "$reader" fill.docx > read3.txt 2>&1
cat > want3.txt <<'EOF'
table 1:
  row 1:  | alpha | beta | gamma
  row 2: r1 | 1.50 | 2.00 | 3.00
  row 3: r2 | -4.00 | . | 6.00e+10
table 2:
  row 1: 1.5 | 2 | 3
  row 2: -4 | . | 6.00000e+10
table 3:
  row 1: r1 | 1.5 | 2 | 3
  row 2: r2 | -4 | . | 6.00000e+10
table 4:
  row 1: 1 + 2i | 1 - 2i | 2i | 3 | 0
table 5:
  row 1: 1.8 | .
  row 2: .a | -2.0
EOF
"$py" -c '
print("table 6:")
print("  row 1: a | ")
print("  row 2: € | x" + "é" * 1023)' >> want3.txt
grep -v -e '^page' -e '^para' read3.txt > got3.txt
check "python3-docx reads the filled tables" diff -u want3.txt got3.txt
check "no matrix: -111" grep -qE "^  1 +\| +-111 +[0-9]+ +\|" out3.txt
check "empty Kavu value: the writer refuses the table" grep -qE "^  -2$" out3.txt
check "pointer refused: 3250" has "3250  type mismatch" out3.txt
check "no document: the writer's code" grep -qE "^  -1$" out3.txt

# --- tables from the dataset ---------------------------------------------------
cat > data.do <<'EOF'
input x str5 y z
1 "a" 0
2 "bb" 1
. "" .
4 "dd" 1
5 "e" 0
end
gen strL s = "long " + y if _n != 2
_label define xl 1 "one" 2 "two"
_label values x xl
kavu
d = _docx_new()
_docx_add_data(d, 1, 1, (3 \ 4 \ 5), ("x", "y"))
_docx_add_data(d, 0, 0, ., .)
_docx_add_data(d, 1, 0, (2, 4), ("x", "s"), 0, "z")
_docx_add_data(d, 1, 0, ., ("x", "y"), 0, 0)
_docx_add_data(d, 0, 1, (2, 2 \ 2, 2 \ 5, .), ("z"), 0, "")
_docx_add_data(d, 0, 1, (4, 5), (3, 1), 0, .)
_docx_add_data(d, 0, 0, (1), ("x"), 2)
_docx_add_data(d, 0, 1, ., ("xx"))
_docx_add_data(d, 0, 1, (9), ("x"))
_docx_add_data(d, 0, 1, ., (1, 7))
_docx_add_data(d, 0, 1, ., ("x"), 0, "nosuch")
_docx_add_data(d, 0, 1, ., ("x" \ "y"))
_docx_add_data(d, 0, 1, (1, 2, 3), ("x"))
_docx_add_data(d, 0, 1, ., (1i))
_docx_add_data(99, 0, 1, ., ("x"))
_docx_save(d, "data.docx")
end
EOF
"$korva" -q < data.do > out4.txt 2>&1
"$py" "$reader" data.docx > read4.txt 2>&1
cat > want4.txt <<'EOF'
table 1:
  row 1:  | x | y
  row 2: 3 | . | 
  row 3: 4 | 4 | dd
  row 4: 5 | 5 | e
table 2:
  row 1: one | a | 0 | long a
  row 2: two | bb | 1 | 
  row 3: . |  | . | long 
  row 4: 4 | dd | 1 | long dd
  row 5: 5 | e | 0 | long e
table 3:
  row 1: x | s
  row 2: two | 
  row 3: . | long 
  row 4: 4 | long dd
table 4:
  row 1: x | y
  row 2: one | a
  row 3: two | bb
  row 4: 4 | dd
  row 5: 5 | e
table 5:
  row 1: 2 | 1
  row 2: 2 | 1
  row 3: 5 | 0
table 6:
  row 1: 4 | 1 | 4
  row 2: 5 | 0 | 5
EOF
grep -v -e '^page' -e '^para' read4.txt > got4.txt
# A table made with f not 0 stays out of the body: python3-docx sees six.
check "python3-docx reads the tables from the dataset" diff -u want4.txt got4.txt
# The soft failures in order: a name that is no variable's, a bad
# observation, a number that names no variable, a bad select variable.
grep -E "^  -?[0-9]+$" out4.txt | sed -n '8,11p' > codes4.txt
printf '  %s\n' -3001 -3300 -3300 -3001 > want_codes4.txt
check "dataset filler: soft failures" diff -u want_codes4.txt codes4.txt
check "dataset filler: the table apart from the body is made" grep -qxE "  6" out4.txt
check "dataset filler: two rows of names: 3202" has "3202  rowvector required" out4.txt
check "dataset filler: three columns of observations: 3203" has "3203  colvector required" out4.txt
check "dataset filler: complex names: 3255" has "3255  real or string required" out4.txt
check "dataset filler: no document: the writer's code" grep -qE "^  -1$" out4.txt

# --- cells ---------------------------------------------------------------------
# Merges across columns, rows and both; widths; text settings on every run or
# the last; number formats; alignment, shading, borders; the writer's
# tableAddMatrix. Cell (2,3) is given characters that XML cannot hold, which
# are left out: it reads "23".
cat > cells.do <<'EOF'
kavu
d = _docx_new()
t = _docx_new_table(d, 3, 4)
for (i = 1; i <= 3; i++) for (j = 1; j <= 4; j++) r = _docx_table_mod_cell(d, t, i, j, strofreal(10 * i + j))
_docx_table_mod_cell(d, t, 2, 3, "2" + char(1) + char(27) + "3")
_docx_cell_set_colspan(d, t, 1, 1, 2, 0)
_docx_cell_set_rowspan(d, t, 2, 4, 2)
_docx_cell_set_span(d, t, 2, 1, 2, 2)
_docx_cell_set_width(d, t, 1, 2, "dxa", 2880), _docxgetcellwidth(d, t, 1, 2), _docxgetcellwidth(d, t, 1, 3)
_docx_cell_set_width(d, t, 1, 3, "pct", 1250), _docxgetcellwidth(d, t, 1, 3)
_docx_cell_set_textbold(d, t, 1, 3, 1), _docx_cell_set_textsize(d, t, 1, 3, 14.5)
_docx_cell_add_linebreak(d, t, 1, 2), _docx_table_mod_cell(d, t, 1, 2, "after", 1)
_docx_table_mod_cell(d, t, 3, 2, "first"), _docx_table_mod_cell(d, t, 3, 2, " second", 1)
_docx_cell_set_textitalic(d, t, 3, 2, 1, 0), _docx_cell_set_textitalic(d, t, 2, 2, 1)
_docx_cell_set_nformat(d, t, 1, 3, "%9.2f"), _docx_cell_set_nformat(d, t, 1, 2, "%9.2f"), _docx_cell_set_nformat(d, t, 1, 3, "%5s")
_docx_cell_set_halign(d, t, 1, 3, "center"), _docx_cell_set_valign(d, t, 1, 3, "bottom"), _docx_cell_set_texthalign(d, t, 1, 2, "right")
_docx_cell_set_shading(d, t, 1, 3, "clear", "auto", "FFFF00"), _docx_cell_set_border(d, t, 1, 3, "top", "double", "FF0000", 8)
_docx_cell_set_textcolor(d, t, 1, 3, "00FF00"), _docx_cell_set_textfont(d, t, 1, 3, "DejaVu Serif")
_docx_cell_set_textunderline(d, t, 1, 3, "double"), _docx_cell_set_textstrikeout(d, t, 1, 3, 1)
_docx_cell_set_colspan(d, t, 1, 3, 9), _docx_cell_set_textbold(d, t, 9, 1, 1), _docx_cell_set_textbold(99, t, 1, 1, 1)
m = _docx_table_fillmatrix(d, 2, "1.5 . 3 4", 1, ("a", "b"), 1, ("r" \ "s"), "%9.2f", "NA", 1, "")
_docx_table_fillmatrix(d, 2, "x;;y;1e3", 0, J(0,1,""), 1, ("p", "q"), "%9.1fc", "", 0, ";")
_docx_table_fillmatrix(d, 3, "1;2", 0, J(0,1,""), 0, J(0,1,""), "", "", 1, ";")
_docx_save(d, "cells.docx")
end
EOF
"$korva" -q < cells.do > out5.txt 2>&1
"$py" "$reader" cells.docx > read5.txt 2>&1
cat > want5.txt <<'EOF'
table 1:
  row 1: 11 | 11 | 13
after | 14.00
  row 2: 21
22
31
32 | 21
22
31
32 | 23 | 24
34
  row 3: 21
22
31
32 | 21
22
31
32 | first second | 24
34
table 2:
  row 1:  | a | b
  row 2: r | 1.50 | NA
  row 3: s | 3.00 | 4.00
table 3:
  row 1: p | x | .
  row 2: q | y | 1,000.0
EOF
grep -v -e '^page' -e '^para' read5.txt > got5.txt
check "python3-docx reads merged and rewritten cells" diff -u want5.txt got5.txt
"$py" - > props5.txt 2>&1 <<'PYEOF'
import docx
t = docx.Document("cells.docx").tables[0]
c = t.rows[0].cells
print("merged", c[0]._tc is c[1]._tc, t.rows[1].cells[0]._tc is t.rows[2].cells[1]._tc)
print("width", c[2].width.twips if hasattr(c[2].width, "twips") else round(c[2].width / 635))
r = c[3].paragraphs[0].runs[0]
print("runs", r.bold, r.font.size.pt, r.font.name, r.font.color.rgb, r.font.strike, int(r.font.underline))
print("align", int(c[3].paragraphs[0].alignment), int(c[3].vertical_alignment), int(c[2].paragraphs[-1].alignment))
print("italic", [x.italic for x in t.rows[2].cells[2].paragraphs[0].runs],
      [x.italic for x in t.rows[1].cells[2].paragraphs[0].runs])
x = c[3]._tc.tcPr
print("cell", x.xpath("./w:shd/@w:fill"), x.xpath("./w:tcBorders/w:top/@w:val"), x.xpath("./w:tcBorders/w:top/@w:sz"))
PYEOF
cat > want_props5.txt <<'EOF'
merged True True
width 2880
runs True 14.0 DejaVu Serif 00FF00 True 3
align 1 3 2
italic [None, True] [True]
cell ['FFFF00'] ['double'] ['8']
EOF
check "python3-docx reads the cells' properties" diff -u want_props5.txt props5.txt
# Widths: 2880 twips as set; none; a quarter of the writable 9360 twips.
check "cell widths read back" grep -qE "^  1 \| +0 +2880 +0 +\|" out5.txt
check "cell width in percent" grep -qE "^  1 \| +0 +2340 +\|" out5.txt
check "number formats: a number, a text, a text format" grep -qE "^  1 \| +0 +-2 +-2 +\|" out5.txt
check "bad span, cell and document" grep -qE "^  1 \| +-2 +-4 +-1 +\|" out5.txt
check "fillmatrix: values that do not fill rows: -2" grep -qE "^  -2$" out5.txt

[ $fail = 0 ] || { cat out.txt read.txt out2.txt read2.txt out3.txt read3.txt out4.txt read4.txt out5.txt read5.txt props5.txt; }
exit $fail
