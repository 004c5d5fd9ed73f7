# Cross build of zem.dll and its Windows tests with mingw-w64 for 32-bit Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The -posix compilers give the tests std::thread; the library itself is C and
# uses no threading runtime.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# mingw-w64's own folder, as its compiler tells it; the target's libraries
# and headers only, never the build machine's.
include(${CMAKE_CURRENT_LIST_DIR}/mingw_runtime.cmake)
zem_mingw_runtime(i686-w64-mingw32 ${CMAKE_CXX_COMPILER})
set(CMAKE_FIND_ROOT_PATH ${ZEM_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_DLLTOOL i686-w64-mingw32-dlltool)
