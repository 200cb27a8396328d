# The web build (preset "web", toolchain tools/web/emscripten.cmake): the game as a page,
# quadrelle.html with quadrelle.js, quadrelle.wasm and quadrelle.data (the asset folder,
# preloaded into the page's file system at /assets). The build's own programs run under node
# with the host's files.
set(QUADRELLE_WEB_ASSETS /assets)

# This emscripten's C++ library keeps the coroutine types in std::experimental only
# (engine/core/Coroutine.h), where its compiler still finds them, with a warning each time.
target_compile_options(quadrelle_warnings INTERFACE -Wno-deprecated-experimental-coroutine
  # Tables indexed by a character literal ('?') are deliberate, and so are lambda captures that
  # GCC needs where this Clang would not.
  -Wno-char-subscripts -Wno-unused-lambda-capture)

foreach(tool quadrelle_make_music quadrelle_bake_fonts)
  # Compiled at start-up without fetch: this emscripten would fetch the .wasm by its path
  # where node has a fetch of its own, which takes URLs only.
  target_link_options(${tool} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
endforeach()

set_target_properties(quadrelle PROPERTIES SUFFIX ".html")
target_compile_definitions(quadrelle PRIVATE QUADRELLE_WEB_ASSETS="${QUADRELLE_WEB_ASSETS}")
target_link_options(quadrelle PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  # The data folder lives in the browser's IndexedDB.
  -lidbfs.js
  # Minifying the page's HTML crashes in this emscripten.
  -sMINIFY_HTML=0
  # SDL's audio code calls two of the runtime's helpers without asking for them
  # (engine/platform/web/library.js asks).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=quadrelle_sdl_audio_helpers
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/engine/platform/web/library.js"
  "SHELL:--preload-file ${QUADRELLE_STAGED_ASSETS}@${QUADRELLE_WEB_ASSETS}")
# Music rendered as WAV by an earlier configuration of this build folder stays out of the data.
if(QUADRELLE_MUSIC_OGG)
  foreach(track IN LISTS QUADRELLE_MUSIC_TRACKS)
    target_link_options(quadrelle PRIVATE
      "SHELL:--exclude-file ${QUADRELLE_STAGED_ASSETS}/Sound/${track}.wav")
  endforeach()
endif()
# The page's data file holds the staged assets: the page relinks when they change.
set_property(TARGET quadrelle APPEND PROPERTY LINK_DEPENDS ${QUADRELLE_MUSIC_FILES}
  ${QUADRELLE_FONT_BAKES})

# The page links the mixer it would load elsewhere (a page has no libraries to load).
target_link_libraries(quadrelle_engine_audio PRIVATE SDL2_mixer::SDL2_mixer)
# The page's side of the platform: the data folder in IndexedDB, the query string's options.
set(QUADRELLE_PAGE_SCRIPT ${CMAKE_SOURCE_DIR}/engine/platform/web/page.js)
target_link_options(quadrelle PRIVATE "SHELL:--pre-js ${QUADRELLE_PAGE_SCRIPT}")
set_property(TARGET quadrelle APPEND PROPERTY LINK_DEPENDS ${QUADRELLE_PAGE_SCRIPT}
  ${CMAKE_SOURCE_DIR}/engine/platform/web/library.js)
set(QUADRELLE_PAGE_SHELL ${CMAKE_SOURCE_DIR}/dist/web/shell.html)
if(EXISTS ${QUADRELLE_PAGE_SHELL})
  target_link_options(quadrelle PRIVATE "SHELL:--shell-file ${QUADRELLE_PAGE_SHELL}")
  set_property(TARGET quadrelle APPEND PROPERTY LINK_DEPENDS ${QUADRELLE_PAGE_SHELL})
endif()
