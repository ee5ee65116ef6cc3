# One static library per layer of the program, lumbra_<folder>, built from <folder>/*.cpp.
#
# lumbra_layer(<folder> [DEPENDS <layer>...]) declares a layer and the layers directly below it (linked
# publicly). Each layer is compiled against an include root of its own, made in the build tree: a folder that
# holds a symbolic link to the layer's folder and to the folder of every layer below it, and nothing else. So
# a file can include "core/machine.h" only from a layer that sits above core, and an include of a header of a
# higher layer (or of one beside it) does not compile: "No such file or directory". The source folder itself is
# never an include root.
set(LUMBRA_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

function(lumbra_layer folder)
  cmake_parse_arguments(L "" "" "DEPENDS" ${ARGN})
  # Every layer below: the direct ones and what each of them stands on.
  set(below)
  foreach(dep ${L_DEPENDS})
    get_property(dep_below GLOBAL PROPERTY LUMBRA_BELOW_${dep})
    list(APPEND below ${dep} ${dep_below})
  endforeach()
  list(REMOVE_DUPLICATES below)
  set_property(GLOBAL PROPERTY LUMBRA_BELOW_${folder} ${below})

  set(root ${LUMBRA_LAYER_ROOTS}/${folder})
  file(MAKE_DIRECTORY ${root})
  foreach(visible ${folder} ${below})
    if(NOT EXISTS ${root}/${visible})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${visible} ${root}/${visible} SYMBOLIC)
    endif()
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(lumbra_${folder} STATIC ${sources})
  target_include_directories(lumbra_${folder} PUBLIC ${root})
  foreach(dep ${L_DEPENDS})
    target_link_libraries(lumbra_${folder} PUBLIC lumbra_${dep})
  endforeach()
endfunction()
