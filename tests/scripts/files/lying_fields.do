* Readers of files from elsewhere, each given files with one field that
* claims more than its record or its file holds (a text longer than its
* slot, more dash entries or records than there are, a member beyond the
* file's end) or a number that no device may be handed (a NaN angle, an
* infinite bound, a width of 1e300, a wait of 24 days): each refuses the
* file with its own message and return code, writes nothing and keeps the
* session. The dialog, menu, business-calendar and project readers have
* tables of their own (loader_limits, the menu reader's tests, bcal_errors
* and proj_bad_files).
set obs 2
generate y = _n
_datasignature
local sig "`r(datasignature)'"
* Graph files: the as-is file translated to SVG and shown with graph use,
* the same commands on a graph7 page drawn with graph7 using.
local fields text_long text_negative font_long format_long dash_many
local fields `fields' pie_angle_nan text_size_nan line_width_huge
local fields `fields' curve_point_far weight_scale_nan bounds_infinite operand_cut
local fields `fields' wait_24_days cloud_box_far shade_level_huge
foreach f of local fields {
    capture translate asis_`f'.gph out.svg, replace
    local t = _rc
    capture confirm new file out.svg
    local none = cond(_rc == 0, "none", "written")
    capture graph use asis_`f'.gph
    local u = _rc
    capture graph7 using page_`f'
    display "`f': translate `t' (output `none'), graph use `u', graph7 using " _rc
}
capture graph7 using page_v1_no_rows
display "v1_no_rows: graph7 using " _rc
* One of each with its message.
capture noisily translate asis_pie_angle_nan.gph out.svg, replace
capture noisily graph use asis_pie_angle_nan.gph
capture noisily graph7 using page_font_long
* Serset streams (as graph files carry them): no serset is made.
foreach f in type_code_0 type_code_245 records_missing {
    file open fh using `f'.ser, read binary
    capture noisily file sersetread fh
    display "`f': " _rc
    file close fh
}
serset
display "sersets: " r(id)
* Kavu libraries and object files: listed, and the object files'
* functions called (a member that cannot be read is not found).
kavu
kavu describe using lpastend.klib
kavu describe using loffsetnegative.klib
kavu describe using lclaimsmore.klib
kavu describe using lsizesdisagree.klib
kavu describe using lpastend.ko
kavu describe using lclaimsmore.ko
lpastend()
lclaimsmore()
lsizesdisagree()
end
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "the session goes on"
