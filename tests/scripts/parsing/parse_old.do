program define old5
    version 5
    local varlist "opt ex"
    local options "Detail N(integer 3)"
    parse "`*'"
    display "varlist=`varlist' detail=`detail' n=`n'"
end
old5, detail n(4)
old5 x
program define old5b
    version 5
    parse
end
old5b
program define old5c
    version 5
    syntax [, Detail]
end
old5c
program define new6
    local if "opt"
    local options "Title(string) *"
    parse "if 1==1, title(t) other"
    display "if=`if' title=`title' options=`options'"
    local if
    local in "req"
    parse ""
end
new6
program define new6b
    local options "Detail"
    parse
    display "detail=`detail'"
end
new6b, detail
new6b, other
program define oldrest
    version 5
    local options "Detail *"
    parse `"`0'"'
    macro list _options _detail
end
oldrest, a(1   2) bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb c("x y") d
