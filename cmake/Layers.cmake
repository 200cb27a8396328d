# The include paths follow the links. No target sees the whole source tree: each library exports
# an include tree of its own, build/include/<target>/, that holds its folder alone (a link to the
# source folder), so "board/SpawnController.h" is found by the board's own sources and by what
# links the board, and by nothing else. An include of a folder the target does not link fails to
# build ("No such file or directory"). The tests under LayerProbe prove it.
set(QUADRELLE_INCLUDE_TREES ${CMAKE_BINARY_DIR}/include)

# quadrelle_include_tree(TARGET FOLDER): TARGET exports FOLDER (a path under the source root,
# engine/core say) as "FOLDER/...".
function(quadrelle_include_tree target folder)
  set(tree ${QUADRELLE_INCLUDE_TREES}/${target})
  set(link ${tree}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  set(result 0)
  if(NOT IS_SYMLINK ${link})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} RESULT result SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  if(NOT result EQUAL 0)
    # A file system without symbolic links builds with the whole tree on the path, as before:
    # the layers are then not checked.
    set_property(GLOBAL PROPERTY QUADRELLE_LAYERS_UNCHECKED ON)
    message(WARNING "no symbolic link ${link} (${result}): the layers are not checked here")
    target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR})
  else()
    target_include_directories(${target} ${scope} ${tree})
  endif()
endfunction()

# quadrelle_game_library(NAME SOURCES file... LINKS target... [ELSEWHERE file...]): the folder
# of the calling CMakeLists.txt as the library quadrelle_NAME, made of the files listed (headers
# too), linking what its files may include. A folder of headers only gives an interface library.
# Every .cpp and .h of the folder must be listed, in SOURCES or, when another target builds it
# (the program's main), in ELSEWHERE; none may include by "../" past its own folder.
function(quadrelle_game_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS;ELSEWHERE")
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(target quadrelle_${name})
  set(compiled ${arg_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${target} STATIC ${arg_SOURCES})
    target_link_libraries(${target} PUBLIC ${arg_LINKS} PRIVATE quadrelle_warnings)
  else()
    add_library(${target} INTERFACE ${arg_SOURCES})
    target_link_libraries(${target} INTERFACE ${arg_LINKS})
  endif()
  quadrelle_include_tree(${target} ${folder})

  file(GLOB present CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(file IN LISTS present)
    if(NOT file IN_LIST arg_SOURCES AND NOT file IN_LIST arg_ELSEWHERE)
      message(FATAL_ERROR "${folder}/${file} is in no library: list it in ${folder}/CMakeLists.txt")
    endif()
  endforeach()
  foreach(file IN LISTS arg_SOURCES arg_ELSEWHERE)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${file} escapes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(\\.\\.|/)")
    if(escapes)
      message(FATAL_ERROR "${folder}/${file} includes past its folder (${escapes}): "
        "name the header from the source root and link its library")
    endif()
  endforeach()
endfunction()

# quadrelle_layer_probe(NAME TARGET HEADER PASS|FAIL): a test that compiles a file including
# HEADER with the include paths of TARGET's own sources; it must fail for a header of a folder
# TARGET may not use, and compile for one it may.
function(quadrelle_layer_probe name target header expect)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${header})
    message(FATAL_ERROR "layer probe ${name}: ${header} does not exist")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/layer_probes)
  file(WRITE ${dir}/${name}.cpp "#include \"${header}\"\n")
  file(GENERATE OUTPUT ${dir}/${name}.rsp CONTENT
    "-I\"$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,\"\n-I\">\"\n")
  add_test(NAME LayerProbe.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only @${dir}/${name}.rsp ${dir}/${name}.cpp)
  if(expect STREQUAL "FAIL")
    # Failing for the header's absence, not for anything else.
    string(REPLACE "." "\\." pattern "${header}: No such file")
    set_tests_properties(LayerProbe.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}")
  endif()
endfunction()
