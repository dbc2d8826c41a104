program mypkg
    display "installed over http"
end
