* Documents through the Java writer: ids, the list of open documents,
* saving over a file, closing, integer conversion (2.7 is 2, "." names no
* document), body parts read back (a text cut at its NUL byte; a long text
* cut at a whole character), the lenient answers and the writer's codes.
kavu
a = _docx_new(); b = _docx_new(); c = _docx_new(); d = _docx_new()
a, b, c, d
_docx_close(b), _docx_close(2.7), _docx_close(2), _docx_close(.)
ids = J(3, 3, 9)
_docx_query(ids)
ids
_docx_paragraph_new(a, "ab" + char(0) + "cd")
_docx_paragraph_add_text(a, "+more", 0)
_docx_paragraph_new(a, "xy" + 2046 * "é")
_docx_getmainbodyparts_num(a)
s = "old"
_docx_getmainbodypart(a, 0, s)
s
_docx_getmainbodypart(a, 1, s)
strlen(s)
substr(s, 1, 4), substr(s, -2, 2)
_docx_getmainbodypart(a, 7, s)
s == ""
_docx_getmainbodypart(a, "x", s), _docx_getmainbodypart(a, 0, 5)
_docx_set_size(a, 0), _docx_set_papersize(a, "a9"), _docx_set_papersize(a, "A4")
_docx_set_landscape(a), _docx_query_writablewidth(a)
_docx_set_landscape(a, 0), _docx_query_writablewidth(a)
_docx_text_set_highlight(a, "yellow"), _docx_text_set_highlight(a, "plaid")
_docx_text_set_color(a, "FF0000"), _docx_text_set_color(a, "red")
_docx_save(a, "a.docx"), _docx_save(a, "a.docx"), _docx_save(a, "a.docx", 1)
_docx_save(a, "nofolder/a.docx"), _docx_save(1, "b.docx")
e = _docx_load("a.docx")
e, _docx_getmainbodyparts_num(e)
_docx_load("nosuch.docx"), _docx_load("docx_calls.do")
_docx_closeall()
_docx_query(ids), ids
_docx_paragraph_new(a, "gone")
end
