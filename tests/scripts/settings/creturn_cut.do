* A text value too long for the listing's field is cut on a whole
* character: two- and three-byte characters across the cut, a cut that
* falls just after a character, a text of exactly the field's width.
foreach h in "abcdefghijklmnopéxyz" "abcdefghijklmnoéxyz" "ééééééééééé" "€€€€€€€" "abcdefghijklmnopqé" "abcdefghijklmnop€xyz" {
    set httpproxyhost "`h'"
    creturn list
}
