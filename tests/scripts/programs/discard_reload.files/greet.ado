program define greet
    display "first version"
end
