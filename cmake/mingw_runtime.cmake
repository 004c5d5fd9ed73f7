# Where mingw-w64's runtime lives, asked of its GCC rather than assumed, for the
# toolchain files of this build and of the package's host projects.
#
#   zem_mingw_runtime(TRIPLET COMPILER...)
#     asks the first of the COMPILERs found (mingw-w64 GCC drivers for TRIPLET)
#     and sets, in the caller's scope:
#       ZEM_MINGW_GCC          the driver asked
#       ZEM_MINGW_SYSROOT      the folder whose include/ and lib/ hold mingw-w64's
#                              headers and libraries (/usr/TRIPLET on Debian)
#       ZEM_MINGW_GCC_FOLDER   the folder of its libgcc.a, crtbegin.o and crtend.o
#       ZEM_MINGW_CXX_INCLUDES the folders of its C++ headers (a g++ driver only)
#     stopping the configure with one sentence when something is missing.
function(zem_mingw_runtime triplet)
  find_program(ZEM_MINGW_GCC NAMES ${ARGN} NAMES_PER_DIR)
  set(gcc ${ZEM_MINGW_GCC})
  if(NOT gcc)
    list(JOIN ARGN " or " names)
    message(FATAL_ERROR "zem's Windows build takes mingw-w64's runtime and headers from its compiler, and there is no ${names}: install mingw-w64's GCC for ${triplet} (Debian: g++-mingw-w64-${CMAKE_SYSTEM_PROCESSOR}).")
  endif()
  execute_process(COMMAND ${gcc} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${gcc} -print-file-name=libmingw32.a OUTPUT_VARIABLE runtime
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT IS_ABSOLUTE "${libgcc}" OR NOT EXISTS "${libgcc}")
    message(FATAL_ERROR "${gcc} -print-libgcc-file-name names no libgcc.a ('${libgcc}'): its GCC support folder is missing.")
  endif()
  if(NOT IS_ABSOLUTE "${runtime}" OR NOT EXISTS "${runtime}")
    message(FATAL_ERROR "${gcc} finds no libmingw32.a: mingw-w64's runtime for ${triplet} is missing (Debian: mingw-w64-${triplet}-dev).")
  endif()
  get_filename_component(folder ${libgcc} DIRECTORY)
  get_filename_component(folder ${folder} REALPATH)
  get_filename_component(sysroot ${runtime} DIRECTORY)
  get_filename_component(sysroot ${sysroot}/.. REALPATH)
  if(NOT EXISTS ${sysroot}/include/windows.h)
    message(FATAL_ERROR "mingw-w64's libraries are in ${sysroot}/lib, but its headers are not in ${sysroot}/include: install mingw-w64's headers (Debian: mingw-w64-common).")
  endif()
  # The C++ headers: the system include folders the g++ driver lists.
  set(cxx_includes)
  if(gcc MATCHES "\\+\\+")
    execute_process(COMMAND ${gcc} -x c++ -E -v - INPUT_FILE /dev/null
                    OUTPUT_QUIET ERROR_VARIABLE search)
    string(REGEX REPLACE ".*#include <...> search starts here:\n" "" search "${search}")
    string(REGEX REPLACE "\nEnd of search list.*" "" search "${search}")
    string(REPLACE "\n" ";" search "${search}")
    foreach(include ${search})
      string(STRIP "${include}" include)
      if(include MATCHES "/c\\+\\+")
        get_filename_component(include ${include} REALPATH)
        list(APPEND cxx_includes ${include})
      endif()
    endforeach()
    if(NOT cxx_includes)
      message(FATAL_ERROR "${gcc} lists no C++ header folder: mingw-w64's libstdc++ headers are missing.")
    endif()
  endif()
  set(ZEM_MINGW_SYSROOT ${sysroot} PARENT_SCOPE)
  set(ZEM_MINGW_GCC_FOLDER ${folder} PARENT_SCOPE)
  set(ZEM_MINGW_CXX_INCLUDES ${cxx_includes} PARENT_SCOPE)
endfunction()
