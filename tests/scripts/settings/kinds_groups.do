* network and search
set searchdefault net
display c(searchdefault)
set searchdefault Net
set timeout1 45
display c(timeout1)
set timeout2 0
set httpproxyport 70000
set httpproxyport 3128
display c(httpproxyport)
set httpproxyhost "proxy.example.org"
display c(httpproxyhost)
set httpproxyhost
display "[" c(httpproxyhost) "]"
set httpproxyauth maybe
* Java and data services
set java_heapmax 32m
set java_heapmax 64m
set java_heapmax
set java_heapinit 0
set java_heapinit 2g
set haverdir nowhere_folder
set haverdir
* efficiency, library and import
set adosize 5
set adosize 500, per
set maxiter 0
display c(maxiter)
set odbcdriver Unicode
set odbcdriver ansi
set importcase upper
set kavulibs "  libone libtwo  "
set kavulibs libone
set maxdb 20
display c(maxdb)
set smalldlg on
* interface and output
set more
set more on
display c(more)
set more off
display c(more)
set more 5, permanently
set xptheme off
set printcolor auto
set printcolor aut
set copycolor gs2
set reventries 4
set scrollbufsize 100
set scrollbufsize 300000
set scheme a-b
set scheme nosuchscheme
set linestyleend square
set linestyleend round
set floatwindows
* random numbers, trace and program level
set rng mt64s
display c(rng)
set rng foo
set rng default
set sortseed 0
set sortseed -5
set sortseed 3e10
set tracedepth 0
set tracedepth 5
set prefix abc
set prefix def
display c(prefix)
set prefix aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
set marginsatvars x#y
set marginsatvars x y
display c(marginsatvars)
* bound settings
set textsize 40000
set textsize 500
set pollrate 0
set seed0 4
set debug on
set flag 100
set flag 5 300
set flag 5
set flag 5 on
set flag 5 ?
display r(flag)
set flag list
set flag zap
set flag list
set debug off
* memory settings and limits
set matsize 9
set matsize 500
display c(matsize)
set type long
set type double
display c(type)
set type byteish
set max_memory .
set segmentsize 1.5
set virtual on
set maxobs 5000 width 200
set maxobs 5000 foo 3
* the proxy password field holds 79 bytes
set httpproxypw "0123456789012345678901234567890123456789012345678901234567890123456789012345678"
set httpproxypw "01234567890123456789012345678901234567890123456789012345678901234567890123456789"
set httpproxypw
