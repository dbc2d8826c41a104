*! useq: calls the plug-in q3 of its own file, which is the 2.0 library
program define useq
    plugin call q3, ver
    plugin xeq q3 hello
end
program define q3, plugin using(q2.plugin)
