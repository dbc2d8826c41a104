* The _pdf_*() built-ins answer with the numbers of their tables: fresh
* document values, margins, line space, font sizes, landscape, alignment
* words, handles outside the table, the 51st document, saving; argument
* faults stop the statement with their Kavu errors.
kavu
h = _pdf_new()
h
_pdf_set_margins(h, 600, -1, 10, -1)
_pdf_set_margins(h, 300, 36, 300, 36)
_pdf_set_linespace(h, 0)
_pdf_set_linespace(h, 10000)
_pdf_set_fontsize(h, 1000)
_pdf_set_fontsize(h, -1)
_pdf_set_landscape(h, 1)
_pdf_set_landscape(h, 1)
_pdf_set_landscape(h, 0)
_pdf_set_landscape(7, 1)
_pdf_set_halignment(h, "CENTER")
_pdf_set_halignment(h, "middle")
_pdf_set_pagesize(h, "a4"), _pdf_set_pagesize(h, "A6")
_pdf_moveto(h, 20000, 5), _pdf_moveto(h, -1, 5)
_pdf_set_color(50, 1, 2, 3), _pdf_set_color(-1, 1, 2, 3), _pdf_set_color(., 1, 2, 3)
_pdf_set_margins(50, 1, 1, 1, 1), _pdf_add_linebreak(-1), _pdf_add_newpage(.)
_pdf_close(49), _pdf_close(49), _pdf_close(50)
_pdf_set_font(h, "Times", "BoldItalic"), _pdf_set_font(h, "Times", "Oblique")
_pdf_set_font(h, "DejaVu Sans", "Bold"), _pdf_set_font(h, "No Such Family")
_pdf_save(h, "a.PDF"), _pdf_save(h, "a.txt"), _pdf_save(h, "nofolder/a.pdf")
_pdf_add_image(h, "missing.png"), _pdf_add_image(h, "a.gif")
_pdf_close(h)
for (i = 1; i <= 50; i++) k = _pdf_new()
k, _pdf_new()
_pdf_close(17)
_pdf_new()
_pdf_closeall()
_pdf_new()
_pdf_closeall()
end
* Argument faults.
kavu
_pdf_close("a")
_pdf_close((1, 2))
_pdf_set_font(0, 3)
_pdf_set_font(0, ("a", "b"))
_pdf_new(1)
end
* Paragraphs.
kavu
p = _pdf_paragraph_new()
_pdf_paragraph_set_fontsize(p, 0), _pdf_paragraph_set_fontsize(p, 1000)
_pdf_paragraph_set_firstIndent(p, -3), _pdf_paragraph_set_linespace(p, -2)
_pdf_paragraph_set_valignment(p, "middle"), _pdf_paragraph_set_valignment(p, "baseline")
_pdf_paragraph_set_halignment(p, "Justified"), _pdf_paragraph_set_halignment(p, "wide")
_pdf_paragraph_add_linebreak(p)
_pdf_paragraph_add_string(p, "no tag"), _pdf_paragraph_add_string(p, ""), _pdf_paragraph_add_string(p, "<%fs:10")
_pdf_paragraph_add_string(p, "<%fn:No Such Family,>x"), _pdf_paragraph_add_string(p, "<%fn:No Such Family,>x", 1)
_pdf_paragraph_add_string(p, "<%%>word")
_pdf_paragraph_set_font(p, "Courier", "Bold"), _pdf_paragraph_set_font(p, "Courier", "Heavy")
_pdf_paragraph_set_underline(5000), _pdf_paragraph_set_color(-1, 1, 2, 3)
_pdf_paragraph_add_image(p, "pic.png"), _pdf_paragraph_add_image(4999, "pic.png")
_pdf_paragraph_clear_content(p), _pdf_paragraph_release(4999), _pdf_paragraph_release(5000)
_pdf_paragraph_release(.)
_pdf_paragraph_set_underline(p)
end
* Tables and cells.
kavu
_pdf_table_new(0, 2), _pdf_table_new(65536, 2), _pdf_table_new(2, 51)
t = _pdf_table_new(4, 3)
_pdf_table_set_widthpercent(t, 1.5), _pdf_table_set_widthpercent(t, 0)
_pdf_table_set_halignment(t, "right"), _pdf_table_set_indentation(t, 10), _pdf_table_set_halignment(t, "justified")
_pdf_table_set_columnwidths(t, (0.2, 0.3, 0.5)), _pdf_table_set_columnwidths(t, (0.2, 0.3)), _pdf_table_set_columnwidths(t, (0.5, 0.3, 0.3))
_pdf_table_set_columnwidths(t, (0.2 \ 0.3 \ 0.5))
_pdf_table_set_totalwidth(t, 0), _pdf_table_set_totalwidth(500, 10)
_pdf_table_set_borderwidth(t, "insideh", 2), _pdf_table_set_bordercolor(t, "all", 1, 2, 3)
_pdf_table_split_row(t, 5, 1), _pdf_table_del_col(t, 4), _pdf_table_add_col(t, 5), _pdf_set_landscape(99, 1)
_pdf_table_add_row(t, 4), _pdf_table_del_row(t, 5)
_pdf_table_set_cell_rowspan(t, 2, 1, 3), _pdf_table_set_cell_rowspan(t, 2, 2, 4), _pdf_table_set_cell_rowspan(t, 2, 1, 1)
_pdf_table_set_cell_valignment(t, 1, 1, "center"), _pdf_table_set_cell_valignment(t, 1, 1, "middle")
_pdf_table_set_cell_fontsize(t, 1, 1, 0), _pdf_table_set_cell_fontsize(t, 1, 1, -1)
_pdf_table_set_cell_tborderwidth(t, 2, 3, -2), _pdf_table_set_cell_string(t, 0, 1, "x"), _pdf_table_set_cell_string(t, 5, 1, "x")
_pdf_table_set_cell_table(t, 1, 1, t)
u = _pdf_table_new(1, 1)
_pdf_table_set_cell_table(t, 1, 1, u), _pdf_table_set_cell_table(u, 1, 1, t)
_pdf_table_set_cell_string(t, 1, 2, "12.345"), _pdf_table_set_cell_nformat(t, 1, 2, "%9.1f"), _pdf_table_set_cell_nformat(t, 1, 3, "%9.1f")
_pdf_table_set_cell_string(t, 1, 3, "école"), _pdf_table_set_cell_textcaps(t, 1, 3)
_pdf_table_set_cell_image(t, 3, 3, "chart.gif"), _pdf_table_set_cell_font(t, 3, 3, "Times", "bold italic"), _pdf_table_set_cell_font(t, 3, 3, "Times", "Oblique")
_pdf_table_set_cell_string(t, 3, 3, "<%fs:10,>rich", 0, 1), _pdf_table_set_cell_string(t, 3, 3, "<%fs:10", 0, 1)
_pdf_table_set_cell_halignment(t, 3, 3, "STRETCH"), _pdf_table_set_cell_halignment(t, 3, 3, "middle")
_pdf_table_release(500, 1), _pdf_table_release(u, 1)
end
* Fills from matrices; table ids from 500 on are refused (the table is
* released again).
matrix A = (1, 2 \ 3, 4)
matrix rownames A = r1 r2
matrix colnames A = c1 c2
kavu
f = _pdf_table_set_kavu(-1, (1, 2.5, . \ 4, 5, 6)); f
g = _pdf_table_set_kavu(-1, (1, 2.5, . \ 4, 5, 6), 3, 2); g
_pdf_table_set_kavu(-1, J(1, 51, 0)), _pdf_table_set_kavu(-1, J(0, 3, 0))
c = _pdf_table_set_kavu(-1, (3+4i, 3-4i, 2i, 5+0i, 0i)); c
m = _pdf_table_set_matrix(-1, "A", 1, 1); m
_pdf_table_set_matrix(-1, "nosuch", 1, 1)
big = _pdf_table_new(10, 10)
_pdf_table_set_kavu(big, (1, 2 \ 3, 4))
_pdf_table_set_kavu(-1, (3.14159), 1, 1, "%9.2f")
_pdf_table_release(-1, 1)
_pdf_table_new(1, 50)
for (i = 1; i <= 499; i++) x = _pdf_table_new(1, 1)
x, _pdf_table_new(1, 1), _pdf_table_new(1, 1)
_pdf_table_set_kavu(-1, (1))
_pdf_table_release(-1, 1)
end
* Fills from dataset variables.
set obs 3
generate price = _n * 1000
generate str8 make = "car" + string(_n)
generate byte dom = mod(_n, 2)
generate sel = _n != 2
kavu
d = _pdf_table_set_data(-1, 1, 1, (1, 3), ("price", "make")); d
_pdf_table_set_data(-1, 1, 1, (1, 3), (1, 2), "sel")
_pdf_table_set_data(-1, 0, 0, ., .)
_pdf_table_set_data(-1, 1, 1, (1, 3), ("price", "nosuch"))
_pdf_table_set_data(-1, 1, 1, (1, 3), (1, 5))
_pdf_table_set_data(-1, 1, 1, (1, 3), (1, 2), "nosuch")
_pdf_table_set_data(-1, 1, 1, (5, 6), (1, 2))
_pdf_table_set_data(-1, 1, 1, (1, 2, 3 \ 1, 2, 3), (1, 2))
_pdf_table_set_data(-1, 1, 1, (1, 3), (1 \ 2))
_pdf_table_set_data(-1, 1, 1, (1, 3), (1, 2), (1, 2))
_pdf_table_set_data(-1, 1, 1, ("a", "b"), (1, 2))
p = &d
_pdf_table_set_data(-1, 1, 1, (1, 3), p)
_pdf_table_set_kavu(-1, p)
_pdf_close(p)
end
