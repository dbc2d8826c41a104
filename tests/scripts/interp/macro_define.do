global a hello
global b $a world
local x 5
local ++x
local y "`x'"
global abc ABC
local n abc
global z $`n' ${`n'} \$a
local c `"compound "quoted" text"'
macro list a b _x _y z _c
global _bad 1
local ++undefined
global abcdefghijklmnopqrstuvwxyz0123456 1
