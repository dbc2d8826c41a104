program define myprog
    syntax varlist(min=2 numeric) [if] [in] [aweight fweight] [, Level(cilevel) Detail N(integer 10) *]
    display "varlist=`varlist' if=`if' in=`in' weight=`weight' exp=`exp'"
end
myprog
myprog, detail
myprog nosuch other
myprog if 1
program define opts
    syntax [, Level(cilevel) Detail N(integer 10) noLOG Title(string) Opt(passthru) *]
    display "level=`level' detail=`detail' n=`n' log=`log' title=`title' opt=`opt' options=`options'"
end
opts
opts, det n(5) level(99) nolog title("my title") opt(a b) zz(1 2) q
opts, de log
opts, n(abc)
opts, n(1.5)
opts, level(200)
opts, detail detail
program define req
    syntax [, N(+integer) Mode(+string) Flag+]
    display "n=`n' mode=`mode' flag=`flag'"
end
req
req, n(3)
req, n(3) mode(x)
req, n(3) mode(x) flag
req, n(abc) mode(x) flag
program define wts
    syntax [fweight aweight/]
    display "weight=`weight' exp=`exp'"
end
wts [w=2]
wts [aw=3]
wts [pw=3]
wts = 3
program define nv
    syntax newvarlist(min=1 max=2)
    display "varlist=`varlist' typlist=`typlist'"
end
nv a b
nv a double b
nv a b c
nv str10 s
nv
program define gen1
    syntax newvarname(generate)
    display "varlist=`varlist' typlist=`typlist'"
end
gen1 int z
gen1 z
program define ui
    syntax [using/] [in] [=exp]
    display "using=`using' in=`in' exp=`exp'"
end
ui using "my file.txt"
ui = 2+3
ui in 1
program define up
    syntax using
    display `"using=`using'"'
end
up using "a b.txt"
up
