# The shipped 64-bit Windows build: clang and lld against mingw-w64 (see clang-mingw.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZEM_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw.cmake)
