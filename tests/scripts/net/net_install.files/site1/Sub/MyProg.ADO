program myprog
end
