* Long documents: adding a paragraph, filling a table cell by cell and
* reading the body back part by part each take a time that does not grow
* with the document. Each is timed for n and 8n calls; a time that grows
* with the length makes the second more than 16 times the first (a
* constant time per call gives about 8).
kavu
void paras(real n) {
    real d, i, rc
    d = _docx_new()
    for (i = 1; i <= n; i++) rc = _docx_paragraph_new(d, "text")
    rc = _docx_close(d)
}
void cells(real n) {
    real d, i, t, rc
    d = _docx_new()
    t = _docx_new_table(d, n, 2)
    for (i = 1; i <= n; i++) rc = _docx_table_mod_cell(d, t, i, 2, "x")
    rc = _docx_close(d)
}
void reads(real n) {
    real d, i, rc
    string scalar s
    s = ""
    d = _docx_new()
    for (i = 1; i <= n; i++) rc = _docx_paragraph_new(d, "text")
    for (i = 0; i < n; i++) rc = _docx_getmainbodypart(d, i, s)
    rc = _docx_close(d)
}
end
program define grows
    args what n
    kavu: `what'(`n')
    timer clear
    timer on 1
    kavu: `what'(`n')
    timer off 1
    timer on 2
    kavu: `what'(8 * `n')
    timer off 2
    quietly timer list
    if r(t2) >= 16 * max(r(t1), 0.01) {
        display as error "`what': the time per call grows with the document"
        exit 9
    }
    display "`what': time per call steady"
end
grows paras 4000
grows cells 2500
grows reads 2500
* What is written: paragraphs and tables in order before the section
* properties, the table's rows as they were filled.
kavu
d = _docx_new()
_docx_paragraph_new(d, "first")
t = _docx_new_table(d, 3, 2)
for (i = 1; i <= 3; i++) _docx_table_mod_cell(d, t, i, 1, "row " + strofreal(i))
_docx_table_add_row(d, t, 1, 1)
_docx_table_mod_cell(d, t, 2, 2, "added")
_docx_paragraph_new(d, "after the table")
_docx_set_landscape(d)
_docx_paragraph_new(d, "last")
_docx_save(d, "long.docx")
e = _docx_load("long.docx")
s = ""
for (i = 0; i < _docx_getmainbodyparts_num(e); i++) {
    _docx_getmainbodypart(e, i, s)
    s
}
_docx_query_writablewidth(e)
_docx_closeall()
end
