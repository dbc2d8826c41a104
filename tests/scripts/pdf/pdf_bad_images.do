* PNG files libpng cannot decode whole (cut after 200 bytes, a header
* width of 2^31-1, too little image data): _pdf_add_image refuses
* them with -6015 before the document sees them; a good picture after
* them is placed and the document saved.
set obs 3
generate x = _n
_datasignature
local sig "`r(datasignature)'"
kavu
p = _pdf_new()
_pdf_add_image(p, "pdf_add_image_trunc.png")
_pdf_add_image(p, "ihdr_wide.png")
_pdf_add_image(p, "short_idat.png", 100, 100)
_pdf_add_image(p, "rgb_5x4.png")
_pdf_save(p, "out.pdf")
_pdf_close(p)
end
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "the session goes on"
