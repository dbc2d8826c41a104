* Style catalogues along the ado path, and the file of one style.
* The class files stay reachable at the end of the path.
local classes : sysdir BASE
sysdir set BASE "`c(pwd)'/base"
sysdir set SITE "`c(pwd)'/site"
sysdir set PERSONAL "`c(pwd)'/personal"
sysdir set PLUS "`c(pwd)'/plus"
global S_ADO "BASE;SITE;.;PERSONAL;PLUS;`classes'"
stypop populate __STYLES color
display `.__STYLES.color.arrnels'
forvalues i = 1/`.__STYLES.color.arrnels' {
    display "`i'. `.__STYLES.color[`i']' [`.__STYLES_LABEL.color[`i']']"
}
* A new file is not seen until the catalogue is cleared.
copy base/color-red.style base/color-aaa.style
stypop pop __STYLES color
display `.__STYLES.color.arrnels'
stypop clear __STYLES
stypop populate __STYLES color
display `.__STYLES.color.arrnels' " `.__STYLES.color[1]'"
* Schemes, in their first-letter subfolders.
stypop populate __STYLES scheme .scheme
display "`.__STYLES.scheme[1]' `.__STYLES.scheme[2]' [`.__STYLES_LABEL.scheme[1]']"
* A template without a sequence line: its styles sort last, by name.
stypop populate __STYLES symbol
display "`.__STYLES.symbol[1]' `.__STYLES.symbol[2]' `.__STYLES.symbol[3]' `.__STYLES.symbol[16]' [`.__STYLES_LABEL.symbol[2]']"
* A kind without files is published empty.
stypop populate __STYLES nosuchkind
display `.__STYLES.nosuchkind.arrnels'
* stylefile: BASE, PERSONAL, a subfolder, and a new style.
foreach s in "color red" "color blue" "color zeta" "color green" "linewidth thin" {
    stypop stylefile `s'
    display "`s': " r(exists) " " r(updateable) " `r(filename)'"
}
* PERSONAL is made when it does not exist, as a folder its owner can enter.
sysdir set PERSONAL "`c(pwd)'/newpersonal"
stypop stylefile color green
display r(exists) " " r(updateable) " `r(filename)'"
copy base/color-red.style newpersonal/color-red.style
confirm file newpersonal/color-red.style
* Errors.
foreach c in "po __STYLES color" "populates x y" "Clear x" "" "populate x" "clear x y" "stylefile color" {
    capture noisily stypop `c'
    display "[`c'] " _rc
}
