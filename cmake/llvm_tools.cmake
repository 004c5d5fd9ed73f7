# Finding LLVM's programs by search, never by a fixed folder or version.
#
#   zem_llvm_names(OUT NAME)
#     OUT: NAME's candidates, best first: the unversioned name, then every
#     versioned one on PATH (NAME-16, NAME-15, ...; Debian's /usr/bin holds
#     these), then NAME in every /usr/lib/llvm-*/bin, newest first.
#   zem_find_llvm_tool(VAR NAME)
#     VAR: NAME in ZEM_LLVM_BIN (the LLVM the build's clang comes from, when it
#     does), else the first of NAME's candidates; stops the configure with one
#     sentence when there is none.
function(zem_llvm_names out name)
  set(versioned)
  string(REPLACE ":" ";" folders "$ENV{PATH}")
  foreach(folder ${folders})
    file(GLOB found "${folder}/${name}-[0-9]*")
    foreach(path ${found})
      get_filename_component(file ${path} NAME)
      if(file MATCHES "^${name}-[0-9]+$")
        list(APPEND versioned ${path})
      endif()
    endforeach()
  endforeach()
  file(GLOB installed /usr/lib/llvm-*/bin/${name})
  foreach(list versioned installed)
    list(REMOVE_DUPLICATES ${list})
    list(SORT ${list} COMPARE NATURAL ORDER DESCENDING)
  endforeach()
  set(${out} ${name} ${versioned} ${installed} PARENT_SCOPE)
endfunction()

function(zem_find_llvm_tool var name)
  if(${var})
    return()
  endif()
  if(ZEM_LLVM_BIN)
    find_program(${var} NAMES ${name} PATHS ${ZEM_LLVM_BIN} NO_DEFAULT_PATH)
    if(${var})
      return()
    endif()
  endif()
  zem_llvm_names(names ${name})
  foreach(candidate ${names})
    find_program(${var} NAMES ${candidate} NAMES_PER_DIR)
    if(${var})
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "zem's build needs LLVM's ${name}, found neither in ${ZEM_LLVM_BIN} nor on PATH nor in /usr/lib/llvm-*/bin: install LLVM (Debian: llvm) or set ZEM_LLVM_ROOT to an LLVM installation.")
endfunction()
