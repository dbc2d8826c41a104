program mypkg
    display "version one"
end
