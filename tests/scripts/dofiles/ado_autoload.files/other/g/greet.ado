program greet
    display `"greet ran with [`0'], first argument [`1']"'
end
