* A document whose main part is too large for the Java heap: the load
* fails with the writer's file code (-5), with no Java stack trace, and the
* session, its data and the other documents go on; appending it to an open
* document fails the same way and leaves that document as it was.
set obs 3
gen x = _n * 1.5
_datasignature
kavu
a = _docx_load("small.docx")
a
_docx_load("huge.docx")
_docx_append(a, "huge.docx")
_docx_getmainbodyparts_num(a)
s = ""
_docx_getmainbodypart(a, 0, s)
s
b = _docx_new()
b >= 0, b != a
_docx_closeall()
end
_datasignature
