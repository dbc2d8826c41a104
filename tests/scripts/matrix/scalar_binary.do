* string scalars that hold NUL bytes are listed in their printable form,
* each NUL as \0, the same as display shows them
scalar mid = "a" + char(0) + "b"
scalar first = char(0) + "xy"
scalar last = "é" + char(0)
scalar two = char(0) + char(0)
scalar wide = 60*"ab" + char(0) + "z"
scalar list mid first last two wide
display mid
display first
display last
display wide
