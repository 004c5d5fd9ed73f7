# The shipped Windows build: clang with lld against mingw-w64's runtime and
# headers, for CodeView debug information and a PDB beside each binary.
# Included by clang-mingw-i686.cmake and clang-mingw-x86_64.cmake, which set
# ZEM_MINGW_TRIPLET first.
#
# Which clang: the one in ZEM_LLVM_ROOT (an LLVM installation, its bin/ folder)
# when that is set, else the CMAKE_C_COMPILER of the command line, else clang on
# PATH, else the newest versioned clang-NN on PATH or in /usr/lib/llvm-*/bin.
# lld and LLVM's tools are taken from the same LLVM (the folder the clang
# program really lives in), or by the same versioned names beside it.
#
# clang finds mingw-w64's headers and libraries through the sysroot; the C++
# headers and libgcc live in the mingw GCC's own folder (the -posix one where
# the distribution has two, whose libstdc++ gives the tests std::thread through
# winpthreads): the mingw GCC says where both are (mingw_runtime.cmake).
set(CMAKE_SYSTEM_NAME Windows)
include(${CMAKE_CURRENT_LIST_DIR}/llvm_tools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_runtime.cmake)
# The try-compile projects of the configure see the same choices.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEM_LLVM_ROOT ZEM_MINGW_TRIPLET)

if(ZEM_LLVM_ROOT)
  find_program(_zem_clang NAMES clang PATHS ${ZEM_LLVM_ROOT}/bin ${ZEM_LLVM_ROOT} NO_DEFAULT_PATH NO_CACHE)
  if(NOT _zem_clang)
    message(FATAL_ERROR "ZEM_LLVM_ROOT is ${ZEM_LLVM_ROOT}, which has no bin/clang.")
  endif()
elseif(CMAKE_C_COMPILER)
  find_program(_zem_clang NAMES ${CMAKE_C_COMPILER} NO_CACHE)
  if(NOT _zem_clang)
    message(FATAL_ERROR "CMAKE_C_COMPILER is ${CMAKE_C_COMPILER}, which is no program.")
  endif()
else()
  zem_find_llvm_tool(ZEM_CLANG clang)
  set(_zem_clang ${ZEM_CLANG})
endif()
# Debian's /usr/bin/clang-16 leads to /usr/lib/llvm-16/bin/clang, beside lld.
get_filename_component(_zem_clang_real ${_zem_clang} REALPATH)
get_filename_component(ZEM_LLVM_BIN ${_zem_clang_real} DIRECTORY)
get_filename_component(_zem_clang_folder ${_zem_clang} DIRECTORY)
get_filename_component(_zem_clang_name ${_zem_clang} NAME)
string(REGEX MATCH "-[0-9.]+$" _zem_suffix "${_zem_clang_name}")
# A tool of the same LLVM: in its folder, else by the versioned name beside clang.
macro(_zem_same_llvm var name)
  if(NOT ${var})
    find_program(${var} NAMES ${name} PATHS ${ZEM_LLVM_BIN} NO_DEFAULT_PATH)
    if(NOT ${var})
      find_program(${var} NAMES ${name}${_zem_suffix} PATHS ${_zem_clang_folder} NO_DEFAULT_PATH)
    endif()
  endif()
endmacro()

set(CMAKE_C_COMPILER ${_zem_clang})
if(NOT CMAKE_CXX_COMPILER)
  _zem_same_llvm(ZEM_CLANGXX clang++)
  if(NOT ZEM_CLANGXX)
    message(FATAL_ERROR "${_zem_clang} has no clang++ beside it.")
  endif()
  set(CMAKE_CXX_COMPILER ${ZEM_CLANGXX})
endif()
_zem_same_llvm(ZEM_LLD ld.lld)
if(NOT ZEM_LLD)
  message(FATAL_ERROR "${_zem_clang} has no lld beside it (ld.lld in ${ZEM_LLVM_BIN}, or ld.lld${_zem_suffix}): install the lld of its LLVM (Debian: lld${_zem_suffix}).")
endif()
set(CMAKE_C_COMPILER_TARGET ${ZEM_MINGW_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${ZEM_MINGW_TRIPLET})

zem_mingw_runtime(${ZEM_MINGW_TRIPLET} ${ZEM_MINGW_TRIPLET}-g++-posix ${ZEM_MINGW_TRIPLET}-g++)
set(CMAKE_SYSROOT ${ZEM_MINGW_SYSROOT})
set(CMAKE_RC_COMPILER ${ZEM_MINGW_TRIPLET}-windres)
# LLVM's archiver, and the binary tools of mingw-w64's binutils, which the
# tests' checks read. The shipped binaries are stripped with LLVM's strip,
# which keeps what lld wrote: the image's hash where a time stamp would go, and
# a read-only .rsrc (binutils' strip writes the current time and marks .rsrc
# writable).
_zem_same_llvm(CMAKE_AR llvm-ar)
_zem_same_llvm(CMAKE_RANLIB llvm-ranlib)
_zem_same_llvm(ZEM_LLVM_STRIP llvm-strip)
if(NOT ZEM_LLVM_STRIP)
  message(FATAL_ERROR "${_zem_clang} has no llvm-strip beside it: install the llvm package of its LLVM (Debian: llvm${_zem_suffix}).")
endif()
set(CMAKE_OBJDUMP ${ZEM_MINGW_TRIPLET}-objdump CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${ZEM_MINGW_TRIPLET}-objcopy CACHE FILEPATH "")
set(CMAKE_NM ${ZEM_MINGW_TRIPLET}-nm CACHE FILEPATH "")
set(CMAKE_STRIP ${ZEM_MINGW_TRIPLET}-strip CACHE FILEPATH "")
set(CMAKE_DLLTOOL ${ZEM_MINGW_TRIPLET}-dlltool)

# The C++ headers of the mingw GCC, and never the host's (-nostdinc++): set
# where a project's own CMAKE_CXX_FLAGS do not replace them.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${ZEM_MINGW_CXX_INCLUDES})
# And what mingw-w64's GCC predefines for them, as libstdc++ was built: its
# std::type_info comparison is a function of the library, not inline (else an
# unoptimised program defines it twice, "duplicate symbol: std::type_info::operator==").
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -D__GXX_TYPEINFO_EQUALITY_INLINE=0 -D__GXX_MERGED_TYPEINFO_NAMES=0")
# -B: the GCC's own crtbegin.o and crtend.o, whose start-up registers the
# image's unwind tables with libgcc's unwinder (the 32-bit DWARF exceptions of
# libstdc++ need it; mingw-w64's own crtbegin.o does not do it). Link lines
# also carry the compile flags, which the linking driver leaves unused. The
# lld found above, when clang would not find it by itself.
set(_zem_linker "-fuse-ld=lld")
get_filename_component(_zem_lld_folder ${ZEM_LLD} DIRECTORY)
if(NOT _zem_lld_folder STREQUAL ZEM_LLVM_BIN)
  string(APPEND _zem_linker " --ld-path=${ZEM_LLD}")
endif()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
      "${_zem_linker} -B${ZEM_MINGW_GCC_FOLDER} -L${ZEM_MINGW_GCC_FOLDER} -Wno-unused-command-line-argument")
endforeach()
# What the -posix g++ driver adds to a program's link by itself: winpthreads,
# for std::thread and for libgcc's thread-local emulation. Not for the DLL,
# which imports system DLLs only.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -pthread")

# Libraries, headers and CMake packages of the target only, never the build
# machine's own.
set(CMAKE_FIND_ROOT_PATH ${ZEM_MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ZEM_WINDOWS_COMPILER clang)
