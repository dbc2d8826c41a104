global g global value
`${g`{'}'
display "[`${g`{'}']"
display "[x`${g`{'}' $g]"
display "the line after"
