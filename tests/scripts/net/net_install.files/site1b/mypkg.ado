program mypkg
    display "version two"
end
