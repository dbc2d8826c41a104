* Objects named by temporary names go when the program that issued the name
* ends, whichever program made them, and not before.
global S_ADO "clsdir;BASE"
program tn_make
    args name value
    .`name' = .tn.new
    .`name'.x = `value'
end
program tn_own
    tempname t
    tn_make `t' 3
    global OWN `t'
end
program tn_outer
    tempname a b
    * Made by a program called from here, under names issued here.
    tn_make `a' 4
    tn_own
    display "inside: [`.`a'.x'] [`.$OWN.x'] [$GONE]"
    tn_make `b' 5
    global A `a'
    global B `b'
end
global GONE
tn_outer
display "after: [`.$A.x'] [`.$B.x'] [`.$OWN.x'] [$GONE]"
* A program that makes nothing itself leaves the caller's object alone
* until the caller ends.
program tn_nothing
    display "nothing made"
end
program tn_first
    tempname c
    .`c' = .tn.new
    tn_nothing
    display "still: [`.`c'.x']"
    global C `c'
end
tn_first
display "gone: [`.$C.x']"
class toplevel
display "[`r(list)']"
class free _all
