* At most 100 label languages
set obs 1
generate x = 1
forvalues i = 2/100 {
    quietly _label language l`i', new
}
quietly _label language
display r(k) " " r(language)
_label language l101, new
quietly _label language
display r(k) " " r(language)
_label language default
_label language l100, delete
_label language l101, new
