* Colours outside 0 to 255 given to the _pdf_*() built-ins (the document's
* text and page colours, a paragraph's, a cell's, a border's, a style tag's)
* are drawn at the nearest end of the range: the document stays usable,
* and placing, paging and saving all answer 0. Each case starts from a
* fresh document, paragraph and table: (handle, paragraph, table).
kavu
real rowvector fresh()
{
    real scalar p, t
    p = _pdf_paragraph_new()
    t = _pdf_table_new(1, 1)
    (void) _pdf_paragraph_add_string(p, "<%%>text")
    (void) _pdf_table_set_cell_string(t, 1, 1, "cell")
    (void) _pdf_table_set_cell_borderwidths(t, 1, 1, 2)
    return((_pdf_new(), p, t))
}
real rowvector placed(real rowvector f)
{
    return((_pdf_add_paragraph(f[1], f[2]), _pdf_add_table(f[1], f[3]), _pdf_add_newpage(f[1]),
            _pdf_add_paragraph(f[1], f[2]), _pdf_save(f[1], "colour.pdf"), _pdf_close(f[1])))
}
f = fresh(); _pdf_set_color(f[1], 300, -5, 0), placed(f)
f = fresh(); _pdf_set_bgcolor(f[1], 300, 0, -1), placed(f)
f = fresh(); _pdf_paragraph_set_color(f[2], 999, 0, 0), placed(f)
f = fresh(); _pdf_paragraph_add_string(f[2], "<%fc:999 0 0,bg:0 -9 999,> tagged"), placed(f)
f = fresh(); _pdf_table_set_cell_color(f[3], 1, 1, 999, 0, 0), placed(f)
f = fresh(); _pdf_table_set_cell_bgcolor(f[3], 1, 1, 0, 999, 0), placed(f)
f = fresh(); _pdf_table_set_cell_bordercolor(f[3], 1, 1, "all", 0, 999, -7), placed(f)
f = fresh(); _pdf_table_set_bordercolor(f[3], "all", 0, 0, 999), placed(f)
f = fresh(); _pdf_table_set_cell_string(f[3], 1, 1, "<%fc:0 999 0,>rich", 0, 1), placed(f)
end
