program small
end
