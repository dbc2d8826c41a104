* A table placed into a cell can never hold itself, also when the id of a
* table held by a cell was released and handed out again: the cell still
* names that id, so putting the holder into the new table of that id is
* refused (-6029), directly or through a table between them; the holder is
* laid out with the new table in that cell and saved, and placing the new
* table into a table outside the chain stays allowed.
kavu
_pdf_table_release(-1, 1)
a = _pdf_table_new(1, 1)
b = _pdf_table_new(1, 1)
_pdf_table_set_cell_table(a, 1, 1, b)
_pdf_table_release(b, 1)
c = _pdf_table_new(1, 1)
c == b
_pdf_table_set_cell_string(c, 1, 1, "in c")
_pdf_table_set_cell_table(c, 1, 1, a)
h = _pdf_new()
_pdf_add_table(h, a)
_pdf_save(h, "direct.pdf")
_pdf_close(h)
end
kavu
_pdf_table_release(-1, 1)
p = _pdf_table_new(1, 1)
q = _pdf_table_new(1, 1)
r = _pdf_table_new(1, 1)
_pdf_table_set_cell_table(p, 1, 1, q), _pdf_table_set_cell_table(q, 1, 1, r)
_pdf_table_release(r, 1)
s = _pdf_table_new(1, 1)
s == r
_pdf_table_set_cell_table(s, 1, 1, p)
_pdf_table_set_cell_string(s, 1, 1, "in s")
t = _pdf_table_new(1, 1)
_pdf_table_set_cell_table(t, 1, 1, s)
h = _pdf_new()
_pdf_add_table(h, p), _pdf_add_table(h, t)
_pdf_save(h, "between.pdf")
_pdf_close(h)
end
