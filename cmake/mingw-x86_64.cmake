# Cross build of the 64-bit zem.dll and its Windows tests with mingw-w64 for 64-bit Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers give the tests std::thread; the library itself is C and
# uses no threading runtime.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# mingw-w64's own folder, as its compiler tells it; the target's libraries
# and headers only, never the build machine's.
include(${CMAKE_CURRENT_LIST_DIR}/mingw_runtime.cmake)
zem_mingw_runtime(x86_64-w64-mingw32 ${CMAKE_CXX_COMPILER})
set(CMAKE_FIND_ROOT_PATH ${ZEM_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_DLLTOOL x86_64-w64-mingw32-dlltool)
