* _msparse: one stripe element re-spelled in each form, its omitted mark,
* and the refused combinations of forms.
_msparse y:x
display "[`r(stripe)'] `r(omit)'"
_msparse y:x, ivar
display "[`r(stripe)']"
_msparse y:x, eq
display "[`r(stripe)']"
_msparse y:x, reallyfull
display "[`r(stripe)']"
_msparse y:x, bracket
display "[`r(stripe)']"
_msparse x, eq
display "[`r(stripe)']"
_msparse x, reallyfull
display "[`r(stripe)']"
_msparse eq1:o.x
display "[`r(stripe)'] `r(omit)'"
_msparse eq1:o.x, noomit
display "[`r(stripe)'] `r(omit)'"
_msparse 2b.g#c.x, noisily
capture noisily _msparse y:x, eq ivar
display _rc
capture noisily _msparse y:x, ivar full
capture noisily _msparse y:x, full reallyfull
capture noisily _msparse y:x, quote bracket
display _rc
capture noisily _msparse y:(x, eq
display _rc
capture noisily _msparse y:x, nosuch
display _rc
* _ms_parse_parts: the element's type, names, operators and levels.
_ms_parse_parts 2b.g
return list
_ms_parse_parts 1.a#c.x
return list
_ms_parse_parts oL.x
return list
_ms_parse_parts 3o.g#1b.h#c.z
return list
* The matrix argument: a ")" last and a name inside.
capture noisily _ms_omit_info r(
display _rc
capture noisily _ms_omit_info r()
display _rc
capture noisily _ms_omit_info e(Cns)
display _rc
capture noisily _ms_omit_info q(b)
display _rc
capture noisily _ms_omit_info
display _rc
