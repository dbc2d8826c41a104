program define x
end
