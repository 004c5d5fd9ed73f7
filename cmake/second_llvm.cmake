# ZEM_SECOND_LLVM_ROOT: an LLVM installation of another version than the one
# this build's clang comes from, with clang and lld, for the test that builds
# the DLL with it; the newest there is, or empty when there is none.
if(NOT DEFINED ZEM_SECOND_LLVM_ROOT)
  string(REGEX MATCH "^[0-9]+" _zem_major "${CMAKE_C_COMPILER_VERSION}")
  zem_llvm_names(_zem_names clang)
  set(_zem_found "")
  foreach(_zem_name ${_zem_names})
    find_program(_zem_clang NAMES ${_zem_name} NO_CACHE)
    if(NOT _zem_clang)
      continue()
    endif()
    get_filename_component(_zem_bin ${_zem_clang} REALPATH)
    get_filename_component(_zem_bin ${_zem_bin} DIRECTORY)
    execute_process(COMMAND ${_zem_clang} -dumpversion OUTPUT_VARIABLE _zem_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX MATCH "^[0-9]+" _zem_version "${_zem_version}")
    unset(_zem_clang)
    if(_zem_version AND NOT _zem_version STREQUAL _zem_major AND EXISTS ${_zem_bin}/ld.lld
       AND EXISTS ${_zem_bin}/clang++)
      get_filename_component(_zem_found ${_zem_bin} DIRECTORY)
      break()
    endif()
  endforeach()
  set(ZEM_SECOND_LLVM_ROOT "${_zem_found}" CACHE PATH
      "An LLVM of another version than the build's, for the test that builds zem.dll with it")
  unset(_zem_found)
  unset(_zem_major)
  unset(_zem_names)
endif()
