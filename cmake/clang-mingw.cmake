# The shipped Windows build: clang with lld against mingw-w64's runtime and
# headers, for CodeView debug information and a PDB beside each binary.
# Included by clang-mingw-i686.cmake and clang-mingw-x86_64.cmake, which set
# ZEM_MINGW_TRIPLET first.
#
# clang finds mingw-w64's headers and libraries through the sysroot; the C++
# headers and libgcc live in the mingw GCC's own folder (the -posix one, whose
# libstdc++ gives the tests std::thread through winpthreads), which clang does
# not find by itself under Debian's versioned folder name.
set(CMAKE_SYSTEM_NAME Windows)

set(_zem_llvm /usr/lib/llvm-14/bin)
set(_zem_sysroot /usr/${ZEM_MINGW_TRIPLET})
file(GLOB _zem_gcc_folders /usr/lib/gcc/${ZEM_MINGW_TRIPLET}/*-posix)
list(SORT _zem_gcc_folders COMPARE NATURAL ORDER DESCENDING)
list(GET _zem_gcc_folders 0 ZEM_MINGW_GCC_FOLDER)

set(CMAKE_C_COMPILER ${_zem_llvm}/clang)
set(CMAKE_CXX_COMPILER ${_zem_llvm}/clang++)
set(CMAKE_C_COMPILER_TARGET ${ZEM_MINGW_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${ZEM_MINGW_TRIPLET})
set(CMAKE_SYSROOT ${_zem_sysroot})
set(CMAKE_RC_COMPILER ${ZEM_MINGW_TRIPLET}-windres)
# The binary tools of mingw-w64's binutils, which the tests' checks read.
set(CMAKE_AR ${_zem_llvm}/llvm-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_zem_llvm}/llvm-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${ZEM_MINGW_TRIPLET}-objdump CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${ZEM_MINGW_TRIPLET}-objcopy CACHE FILEPATH "")
set(CMAKE_NM ${ZEM_MINGW_TRIPLET}-nm CACHE FILEPATH "")
set(CMAKE_STRIP ${ZEM_MINGW_TRIPLET}-strip CACHE FILEPATH "")
set(CMAKE_DLLTOOL ${ZEM_MINGW_TRIPLET}-dlltool)

# The C++ headers of the mingw GCC, and never the host's (-nostdinc++): set
# where a project's own CMAKE_CXX_FLAGS do not replace them.
set(_zem_cxx_headers ${ZEM_MINGW_GCC_FOLDER}/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
    ${_zem_cxx_headers} ${_zem_cxx_headers}/${ZEM_MINGW_TRIPLET} ${_zem_cxx_headers}/backward)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++")
# -B: the GCC's own crtbegin.o and crtend.o, whose start-up registers the
# image's unwind tables with libgcc's unwinder (the 32-bit DWARF exceptions of
# libstdc++ need it; mingw-w64's own crtbegin.o does not do it). Link lines
# also carry the compile flags, which the linking driver leaves unused.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
      "-fuse-ld=lld -B${ZEM_MINGW_GCC_FOLDER} -L${ZEM_MINGW_GCC_FOLDER} -Wno-unused-command-line-argument")
endforeach()
# What the -posix g++ driver adds to a program's link by itself: winpthreads,
# for std::thread and for libgcc's thread-local emulation. Not for the DLL,
# which imports system DLLs only.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -pthread")

set(CMAKE_FIND_ROOT_PATH ${_zem_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(ZEM_WINDOWS_COMPILER clang)
