# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads). The libraries come
# from tools/windows/build-deps.sh, in ${XDG_CACHE_HOME:-~/.cache}/quadrelle/mingw-deps/current
# unless QUADRELLE_MINGW_DEPS names another folder. Programs of the build (the music renderer,
# the font baker, the tests) run under wine through tools/windows/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUADRELLE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUADRELLE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUADRELLE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUADRELLE_MINGW_TRIPLE}-windres)

if(NOT QUADRELLE_MINGW_DEPS)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(QUADRELLE_MINGW_DEPS "$ENV{XDG_CACHE_HOME}/quadrelle/mingw-deps/current")
  else()
    set(QUADRELLE_MINGW_DEPS "$ENV{HOME}/.cache/quadrelle/mingw-deps/current")
  endif()
endif()
set(QUADRELLE_MINGW_DEPS "${QUADRELLE_MINGW_DEPS}" CACHE PATH "Windows libraries (build-deps.sh)")
# try_compile projects see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUADRELLE_MINGW_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${QUADRELLE_MINGW_TRIPLE} ${QUADRELLE_MINGW_DEPS})
set(CMAKE_PREFIX_PATH ${QUADRELLE_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
