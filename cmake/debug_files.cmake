# Shipped binaries are stripped; their debug information goes into files of
# their own, which the build folder's binaries do not need: the tests and a
# debugger run those as they are.
#
# Natively (and for a GCC Windows build) that is NAME.debug, DWARF, which the
# stripped binary names in its .gnu_debuglink section; gdb reads the link and
# finds the file in the binary's own folder. The clang Windows build writes a
# PDB beside each binary at link time (see release_flags.cmake): NAME's debug
# record names it by file name, with its GUID and age; LLVM's strip (which keeps
# the image's reproducible stamp) makes the shipped copy; the PDB goes beside the
# stripped binary and into a symbol store's layout, PDBNAME/<GUID><age>/PDBNAME,
# which Visual Studio's and WinDbg's symbol paths read.
#
#   zem_stripped_binary(TARGET NAME)
#     makes ${ZEM_STRIPPED_DIR}/NAME and its debug file(s) from the target's
#     binary whenever it is rebuilt; ZEM_DEBUG_FILE_<TARGET> names the debug
#     file beside it.
#
# A multi-configuration generator keeps each build type's files in a folder of
# its own (stripped/Debug, stripped/RelWithDebInfo, ...).
get_property(_zem_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(_zem_multi_config)
  set(ZEM_STRIPPED_DIR ${CMAKE_BINARY_DIR}/stripped/$<CONFIG>)
else()
  set(ZEM_STRIPPED_DIR ${CMAKE_BINARY_DIR}/stripped)
endif()
unset(_zem_multi_config)
set(ZEM_SYMBOL_STORE_DIR ${ZEM_STRIPPED_DIR}/symbols)
if(ZEM_WINDOWS_COMPILER STREQUAL "clang")
  set(ZEM_DEBUG_FORMAT pdb)
  zem_find_llvm_tool(ZEM_LLVM_PDBUTIL llvm-pdbutil)
else()
  set(ZEM_DEBUG_FORMAT dwarf)
endif()

function(zem_stripped_binary target name)
  set(stripped ${ZEM_STRIPPED_DIR}/${name})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(strip --strip-all)
  else()
    set(strip --strip-unneeded)   # keeps what a shared library's loader needs
  endif()
  if(ZEM_DEBUG_FORMAT STREQUAL "pdb")
    get_filename_component(stem ${name} NAME_WLE)
    set(debug ${ZEM_STRIPPED_DIR}/${stem}.pdb)
    set(store_stamp ${ZEM_STRIPPED_DIR}/${stem}.pdb.stored)
    add_custom_command(OUTPUT ${stripped} ${debug} ${store_stamp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEM_STRIPPED_DIR}
      COMMAND ${ZEM_LLVM_STRIP} --strip-all -o ${stripped} $<TARGET_FILE:${target}>
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:${target}>/${stem}.pdb ${debug}
      COMMAND ${CMAKE_COMMAND} -DPDB=${debug} -DPDBUTIL=${ZEM_LLVM_PDBUTIL}
              -DSTORE=${ZEM_SYMBOL_STORE_DIR} -DSTAMP=${store_stamp}
              -P ${PROJECT_SOURCE_DIR}/cmake/symbol_store.cmake
      DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/symbol_store.cmake
      COMMENT "Stripping ${name}, its PDB beside it and in the symbol store"
      VERBATIM)
    add_custom_target(zem_stripped_${target} ALL DEPENDS ${stripped} ${debug} ${store_stamp})
  else()
    set(debug ${ZEM_STRIPPED_DIR}/${name}.debug)
    add_custom_command(OUTPUT ${stripped} ${debug}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEM_STRIPPED_DIR}
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
      COMMAND ${CMAKE_OBJCOPY} ${strip} --add-gnu-debuglink=${debug}
              $<TARGET_FILE:${target}> ${stripped}
      DEPENDS ${target}
      COMMENT "Stripping ${name}, its debug information into ${name}.debug"
      VERBATIM)
    add_custom_target(zem_stripped_${target} ALL DEPENDS ${stripped} ${debug})
  endif()
  set(ZEM_DEBUG_FILE_${target} ${debug} PARENT_SCOPE)
endfunction()
