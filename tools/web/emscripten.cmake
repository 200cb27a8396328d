# Cross build for the web (WebAssembly and WebGL 2) with Debian's emscripten. The libraries come
# from tools/web/build-deps.sh, in ${XDG_CACHE_HOME:-~/.cache}/quadrelle/web-deps/current unless
# QUADRELLE_WEB_DEPS (in the environment, for the compiler too) names another folder. The
# compilers are the wrappers in tools/web/bin, which point emscripten at that folder's writable
# copy of its cache. Programs of the build (the music renderer, the font baker) run under node.
if(DEFINED ENV{QUADRELLE_WEB_DEPS} AND NOT "$ENV{QUADRELLE_WEB_DEPS}" STREQUAL "")
  set(QUADRELLE_WEB_DEPS "$ENV{QUADRELLE_WEB_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(QUADRELLE_WEB_DEPS "$ENV{XDG_CACHE_HOME}/quadrelle/web-deps/current")
else()
  set(QUADRELLE_WEB_DEPS "$ENV{HOME}/.cache/quadrelle/web-deps/current")
endif()
if(NOT EXISTS "${QUADRELLE_WEB_DEPS}/.complete")
  message(FATAL_ERROR "no web libraries in ${QUADRELLE_WEB_DEPS}: run tools/web/build-deps.sh")
endif()
# em-config, which the platform file below asks for the cache, answers with the same copy.
set(ENV{EM_CACHE} "${QUADRELLE_WEB_DEPS}/em-cache")
set(ENV{EM_FROZEN_CACHE} "")
set(ENV{NODE_PATH} "/usr/share/nodejs")

set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/bin/emcc)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/bin/em++)
set(CMAKE_AR ${CMAKE_CURRENT_LIST_DIR}/bin/emar CACHE FILEPATH "emscripten's ar")
set(CMAKE_RANLIB ${CMAKE_CURRENT_LIST_DIR}/bin/emranlib CACHE FILEPATH "emscripten's ranlib")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Ahead of emscripten's own folder, whose SDL2 package names the SDL port it would download.
list(PREPEND CMAKE_FIND_ROOT_PATH ${QUADRELLE_WEB_DEPS})
set(CMAKE_PREFIX_PATH ${QUADRELLE_WEB_DEPS})
set(SDL2_DIR ${QUADRELLE_WEB_DEPS}/lib/cmake/SDL2 CACHE PATH "SDL2 built for the web")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUADRELLE_WEB_DEPS)
