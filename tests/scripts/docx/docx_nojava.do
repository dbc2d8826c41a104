* Without a Java runtime every _docx_*() built-in answers -5004 after
* "Java installation not found" and raises no Kavu error; bad arguments are
* still refused first (strict: the error, nothing popped; lenient: -1).
* The Markdown converters answer -1: without Java, and before it for the
* same file twice or a number.
file open f using gone.so, write
file close f
set java_vmpath gone.so
erase gone.so
kavu
_docx_new()
_docx_save(0, "a.docx")
_docx_table_get_info(0, "count") == ""
ids = (7, 8)
_docx_query(ids), ids
_docx_close("a")
_docx_close(J(1, 2, 0))
_docx_set_font(0, 3)
_docx_set_font(0, ("a", "b"))
_docx_close(&ids)
_docx_load(3), _docx_load(("a", "b"))
_docx_getmainbodyparts_num("x")
_docx_text_set_highlight(0, 1)
_docx_paragraph_new_styledtext(0, "a", 1)
_docx_query(&ids)
_docx_new_table(0, 1)
_docx_table_mod_cell(0, 0, 1, 1, 5)
_dyndoc_tohtml("docx_nojava.do", "./docx_nojava.do"), _dyndoc_flexmark(1, "b.html")
_dyndoc_tohtml("a.md", "b.html")
end
