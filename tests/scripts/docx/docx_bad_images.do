* PNG files libpng cannot decode whole are refused as unreadable files
* (-5) by _docx_image_add and _docx_table_mod_cell_image before the
* document sees them; a good picture is added.
set obs 3
generate x = _n
_datasignature
local sig "`r(datasignature)'"
kavu
d = _docx_new()
_docx_image_add(d, "pdf_add_image_trunc.png")
_docx_image_add(d, "ihdr_wide.png")
_docx_image_add(d, "short_idat.png", 0, 30, 30)
_docx_image_add(d, "rgb_5x4.png")
t = _docx_new_table(d, 1, 1)
_docx_table_mod_cell_image(d, t, 1, 1, "pdf_add_image_trunc.png")
_docx_table_mod_cell_image(d, t, 1, 1, "rgb_5x4.png")
_docx_save(d, "out.docx")
_docx_close(d)
end
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "the session goes on"
