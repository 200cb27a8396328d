# The Windows zip: quadrelle.exe, the DLLs it loads (SDL2, SDL2_mixer, and the mingw runtime:
# libstdc++, libgcc, winpthread) and the staged assets, in one folder a player unpacks anywhere.
#   cmake --build --preset windows --target windows_zip
# gives ${CMAKE_BINARY_DIR}/quadrelle-<version>-windows-x86_64.zip.
set(QUADRELLE_ZIP_NAME quadrelle-${PROJECT_VERSION}-windows-x86_64)
set(QUADRELLE_ZIP_STAGE ${CMAKE_BINARY_DIR}/zip/quadrelle)
set(QUADRELLE_ZIP ${CMAKE_BINARY_DIR}/${QUADRELLE_ZIP_NAME}.zip)

set(QUADRELLE_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "the mingw runtime has no ${dll}")
  endif()
  list(APPEND QUADRELLE_RUNTIME_DLLS ${found})
endforeach()
# SDL2_mixer is loaded when the sound device opens, so nothing links it: its DLL is found
# beside SDL2's.
get_target_property(QUADRELLE_SDL_DLL SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
if(NOT QUADRELLE_SDL_DLL)
  get_target_property(QUADRELLE_SDL_DLL SDL2::SDL2 IMPORTED_LOCATION)
endif()
get_filename_component(QUADRELLE_DEPS_BIN ${QUADRELLE_SDL_DLL} DIRECTORY)
set(QUADRELLE_ZIP_DLLS ${QUADRELLE_SDL_DLL} ${QUADRELLE_DEPS_BIN}/SDL2_mixer.dll
  ${QUADRELLE_RUNTIME_DLLS})

# Symbols are of no use to a player: the mingw runtime's libstdc++ is most of the zip with them.
set(QUADRELLE_ZIP_STRIP)
foreach(file IN LISTS QUADRELLE_ZIP_DLLS)
  get_filename_component(name ${file} NAME)
  list(APPEND QUADRELLE_ZIP_STRIP ${QUADRELLE_ZIP_STAGE}/${name})
endforeach()

add_custom_command(OUTPUT ${QUADRELLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUADRELLE_ZIP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quadrelle> ${QUADRELLE_ZIP_DLLS}
          ${QUADRELLE_ZIP_STAGE}/
  COMMAND ${CMAKE_STRIP} --strip-unneeded ${QUADRELLE_ZIP_STAGE}/quadrelle.exe
          ${QUADRELLE_ZIP_STRIP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${QUADRELLE_STAGED_ASSETS}
          ${QUADRELLE_ZIP_STAGE}/assets
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/windows/README.txt
          ${QUADRELLE_ZIP_STAGE}/README.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QUADRELLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${QUADRELLE_ZIP} --format=zip quadrelle
  DEPENDS quadrelle quadrelle_assets quadrelle_font_bakes ${QUADRELLE_ZIP_DLLS}
          ${CMAKE_SOURCE_DIR}/dist/windows/README.txt
  COMMENT "Packing ${QUADRELLE_ZIP_NAME}.zip" VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${QUADRELLE_ZIP})
