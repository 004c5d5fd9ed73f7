# The sources as Visual Studio's clang option compiles them: clang-cl in MSVC
# mode with lld-link, for checking the sources and these CMake files for Visual
# Studio users (the shipped DLLs come from clang-mingw.cmake). Included by
# clang-cl-i686.cmake and clang-cl-x86_64.cmake, which set ZEM_MSVC_TRIPLE first.
#
# Visual Studio brings the Microsoft C++ library and the Windows SDK. Without
# them (as on Linux) the C++ standard headers come from mingw-w64's libstdc++
# and the C library's from mingw-w64, which the core's sources need only
# header-only parts of; mingw-w64's Windows headers are not written for MSVC
# mode, so the platform layer does not compile this way (docs/BUILDING.md,
# "Visual Studio's compiler").
# Nothing is linked while configuring: there is no C runtime to link with.
set(CMAKE_SYSTEM_NAME Windows)
include(${CMAKE_CURRENT_LIST_DIR}/llvm_tools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_runtime.cmake)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEM_LLVM_ROOT ZEM_MSVC_TRIPLE)

if(ZEM_LLVM_ROOT)
  set(ZEM_LLVM_BIN ${ZEM_LLVM_ROOT}/bin)
endif()
zem_find_llvm_tool(ZEM_CLANG_CL clang-cl)
get_filename_component(_zem_real ${ZEM_CLANG_CL} REALPATH)
get_filename_component(ZEM_LLVM_BIN ${_zem_real} DIRECTORY)
zem_find_llvm_tool(ZEM_LLD_LINK lld-link)
zem_find_llvm_tool(ZEM_LLVM_LIB llvm-lib)
zem_find_llvm_tool(ZEM_LLVM_RC llvm-rc)
zem_find_llvm_tool(ZEM_LLVM_MT llvm-mt)

set(CMAKE_C_COMPILER ${ZEM_CLANG_CL})
set(CMAKE_CXX_COMPILER ${ZEM_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${ZEM_MSVC_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${ZEM_MSVC_TRIPLE})
set(CMAKE_LINKER ${ZEM_LLD_LINK})
set(CMAKE_AR ${ZEM_LLVM_LIB})
set(CMAKE_RC_COMPILER ${ZEM_LLVM_RC})
set(CMAKE_MT ${ZEM_LLVM_MT})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(_zem_triplet x86_64-w64-mingw32)
else()
  set(_zem_triplet i686-w64-mingw32)
endif()
zem_mingw_runtime(${_zem_triplet} ${_zem_triplet}-g++-posix ${_zem_triplet}-g++)
# mingw-w64's _mingw.h takes a compiler in MSVC mode for one without GNU
# attributes and defines __attribute__ away, which breaks clang's own intrinsic
# headers included after it: a header of the build folder includes them with
# the attribute back for their length, and without clang's mm_malloc.h, whose
# stdlib.h of mingw-w64 does not compile in MSVC mode either.
set(_zem_shim ${CMAKE_BINARY_DIR}/clang-cl-include)
file(MAKE_DIRECTORY ${_zem_shim})
file(WRITE ${_zem_shim}/emmintrin.h [=[
/* clang's emmintrin.h with GNU attributes, after mingw-w64's _mingw.h (cmake/clang-cl.cmake). */
#pragma push_macro("__attribute__")
#undef __attribute__
/* Without _mm_malloc, whose mingw-w64 stdlib.h does not compile in MSVC mode. */
#define __MM_MALLOC_H
#include_next <emmintrin.h>
#pragma pop_macro("__attribute__")
]=])
# (-I: clang's own headers come before every -imsvc folder.)
set(_zem_includes "-I${_zem_shim}")
foreach(folder ${ZEM_MINGW_CXX_INCLUDES} ${ZEM_MINGW_SYSROOT}/include)
  string(APPEND _zem_includes " -imsvc ${folder}")
endforeach()
# What GCC (and clang in GNU mode) predefines for libstdc++'s 64-bit targets.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  string(APPEND _zem_includes " -D__GLIBCXX_TYPE_INT_N_0=__int128 -D__GLIBCXX_BITSIZE_INT_N_0=128")
endif()
set(CMAKE_C_FLAGS_INIT "${_zem_includes}")
set(CMAKE_CXX_FLAGS_INIT "${_zem_includes}")

set(CMAKE_FIND_ROOT_PATH ${ZEM_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
