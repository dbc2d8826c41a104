program plat
end
