* A NUL byte inside a text read as a date does not end the text: what
* follows it is read too, so trailing garbage still makes the date missing,
* and a NUL between the parts is a separator like other punctuation.
local z char(0)
display date("1jan2000" + `z' + "x", "DMY") " " date("1jan2000" + `z', "DMY") " " date("1" + `z' + "jan2000", "DMY")
display clock("10:30" + `z' + "x", "hm") " " clock("10" + `z' + "30", "hm") " " Clock("10:30" + `z' + "pm", "hm")
display monthly("2000m1" + `z' + "x", "ym") " " monthly("2000" + `z' + "1", "ym") " " yearly("2000" + `z', "y")
display date("1jan2000", "DMY" + `z' + "x") " " date("1jan2000", "D" + `z' + "MY")
* the mask reader of version 9 (where char(0) is empty, so the NUL comes
* from a strL)
set obs 1
generate strL z = char(0)
version 9
display date("1jan2000" + z + "x", "dmy") " " date("1jan2000" + z, "dmy") " " date("1" + z + "jan2000", "dmy") " " date("1jan2000", "dmy" + z)
