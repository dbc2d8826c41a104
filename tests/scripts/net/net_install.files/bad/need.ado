program need
end
