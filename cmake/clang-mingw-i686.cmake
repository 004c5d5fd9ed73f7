# The shipped 32-bit Windows build: clang and lld against mingw-w64 (see clang-mingw.cmake).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZEM_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw.cmake)
