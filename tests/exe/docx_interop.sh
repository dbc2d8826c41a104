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

[ $fail = 0 ] || { cat out.txt read.txt out2.txt read2.txt out3.txt read3.txt; }
exit $fail
