# The floors of floors.txt as libraries: one static library per area, linked
# against the areas below it only (the lower floors, and the areas before it
# on its own floor's order line), and for each area a small program that
# takes the area's archive whole with nothing above it.  That program links
# only when no object of the area uses a name that only a higher area
# defines, whatever the source did to reach it (an include the text check
# cannot read, or a bare prototype): the link fails, and floor_link.py,
# run in front of the linker, names each such name with the file that uses
# it and the area that defines it.
#
#   korva_floors(PREFIX <name> ROOT <dir> RULES <floors.txt> BASE <target>
#                SOURCES <file>...)
#
# Each source goes to the longest area of RULES that holds its path (relative
# to ROOT); a source in no area stops the configuration.  The library of area
# "kernel/data/store" is <name>_kernel_data_store; it links BASE (the flags,
# include folders and libraries every area shares) and the libraries of the
# areas below it.  Its program is <name>_kernel_data_store_alone, built by
# default, and the target <name>_floors builds every program.  Sets in the
# caller:
#   <name>_FLOOR_LIBRARIES  the libraries, the highest first (the order a
#                           link line takes them in)
#   <name>_FLOOR_AREAS      their areas, in the same order
# korva_floor_library(<var> <name> <area>) gives the library of one area.

set(KORVA_FLOORS_LINK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/floor_link.py)

function(korva_floor_library var prefix area)
  string(REPLACE "/" "_" stem "${area}")
  set(${var} ${prefix}_${stem} PARENT_SCOPE)
endfunction()

function(korva_floors)
  cmake_parse_arguments(KF "" "PREFIX;ROOT;RULES;BASE" "SOURCES" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)

  # The rules: each area's floor and its place on its floor's order line.
  set(areas "")
  file(STRINGS ${KF_RULES} lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(POP_FRONT words word)
    if(word STREQUAL "floor")
      list(POP_FRONT words number)
      foreach(area IN LISTS words)
        string(REGEX REPLACE "/$" "" area "${area}")
        list(APPEND areas ${area})
        set(floor_of_${area} ${number})
      endforeach()
    elseif(word STREQUAL "order")
      set(position 0)
      foreach(area IN LISTS words)
        string(REGEX REPLACE "/$" "" area "${area}")
        set(place_of_${area} ${position})
        math(EXPR position "${position} + 1")
      endforeach()
    endif()
  endforeach()

  # Each source to the longest area that holds it.
  foreach(src IN LISTS KF_SOURCES)
    file(RELATIVE_PATH rel ${KF_ROOT} ${src})
    set(best "")
    foreach(area IN LISTS areas)
      string(FIND "${rel}" "${area}/" at)
      string(LENGTH "${area}" length)
      string(LENGTH "${best}" best_length)
      if(at EQUAL 0 AND length GREATER best_length)
        set(best ${area})
      endif()
    endforeach()
    if(best STREQUAL "")
      message(FATAL_ERROR "${rel} lies in no area of ${KF_RULES}")
    endif()
    list(APPEND sources_of_${best} ${src})
  endforeach()

  # The areas that have sources, from the highest down: by floor, then by
  # place on the floor's order line.
  set(keyed "")
  foreach(area IN LISTS areas)
    if(sources_of_${area})
      set(place 0)
      if(DEFINED place_of_${area})
        set(place ${place_of_${area}})
      endif()
      # Zero-padded keys sort as numbers.
      math(EXPR key "100000 + ${floor_of_${area}} * 100 + ${place}")
      list(APPEND keyed "${key}|${area}")
    endif()
  endforeach()
  list(SORT keyed)
  list(REVERSE keyed)
  set(built_areas "")
  foreach(item IN LISTS keyed)
    string(REGEX REPLACE "^[0-9]+\\|" "" area "${item}")
    list(APPEND built_areas ${area})
  endforeach()

  set(libraries "")
  foreach(area IN LISTS built_areas)
    korva_floor_library(lib ${KF_PREFIX} ${area})
    list(APPEND libraries ${lib})
    add_library(${lib} STATIC ${sources_of_${area}})
    target_link_libraries(${lib} PUBLIC ${KF_BASE})
    # In a known place: the launcher below is given the archives' paths.
    set_target_properties(${lib} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endforeach()

  # An area links every area below it: a lower floor, or its own floor
  # earlier on the order line.  Areas of one floor that no order line
  # ranks do not reach each other.
  foreach(area IN LISTS built_areas)
    korva_floor_library(lib ${KF_PREFIX} ${area})
    foreach(other IN LISTS built_areas)
      set(below FALSE)
      if(floor_of_${other} LESS floor_of_${area})
        set(below TRUE)
      elseif(floor_of_${other} EQUAL floor_of_${area} AND DEFINED place_of_${area}
             AND DEFINED place_of_${other})
        if(place_of_${other} LESS place_of_${area})
          set(below TRUE)
        endif()
      endif()
      if(below)
        korva_floor_library(lower ${KF_PREFIX} ${other})
        target_link_libraries(${lib} PUBLIC ${lower})
      endif()
    endforeach()
  endforeach()

  # The programs that link each area alone.  The launcher is given every
  # area's archive, to say where a missing name is defined; the programs
  # therefore wait for every archive (an order only: a change above an area
  # does not link the area's program again).
  set(alone_dir ${CMAKE_CURRENT_BINARY_DIR}/floors)
  set(alone_main ${alone_dir}/alone_main.cpp)
  if(NOT EXISTS ${alone_main})
    file(WRITE ${alone_main} "// Links one floor's archive whole, with the floors below it.\nint main() { return 0; }\n")
  endif()
  set(archives "")
  foreach(area IN LISTS built_areas)
    korva_floor_library(lib ${KF_PREFIX} ${area})
    list(APPEND archives
      "${area}=${CMAKE_CURRENT_BINARY_DIR}/${CMAKE_STATIC_LIBRARY_PREFIX}${lib}${CMAKE_STATIC_LIBRARY_SUFFIX}")
  endforeach()
  add_custom_target(${KF_PREFIX}_floors ALL)
  foreach(area IN LISTS built_areas)
    korva_floor_library(lib ${KF_PREFIX} ${area})
    add_executable(${lib}_alone ${alone_main})
    target_link_libraries(${lib}_alone PRIVATE ${lib})
    # The program is never run: its symbols and debugging sections are left
    # out, which keeps each one small.
    target_link_options(${lib}_alone PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:${lib}>"
      "LINKER:--no-whole-archive" "LINKER:--strip-all")
    set_target_properties(${lib}_alone PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${alone_dir}
      CXX_LINKER_LAUNCHER "${Python3_EXECUTABLE};${KORVA_FLOORS_LINK_SCRIPT};--area;${area};--rules;${KF_RULES};--root;${KF_ROOT};${archives};--")
    add_dependencies(${lib}_alone ${libraries})
    add_dependencies(${KF_PREFIX}_floors ${lib}_alone)
  endforeach()

  set(${KF_PREFIX}_FLOOR_LIBRARIES ${libraries} PARENT_SCOPE)
  set(${KF_PREFIX}_FLOOR_AREAS ${built_areas} PARENT_SCOPE)
endfunction()
