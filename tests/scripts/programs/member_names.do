* A member program may not take a name the class system keeps for its own
* use; the constructor's name stays free, and every refusal stores nothing.
global S_ADO "clsdir;BASE"
program define .copy
end
program define ..ref
end
program define pt.objtype
end
program define copy.hello
end
program define pt.new
display "pt new"
end
program define .isa
end
.p = .rsv.new
program dir
class pgmdir pt
display "`r(names)'"
