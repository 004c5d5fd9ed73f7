# Shipped binaries are stripped; the debug information of each one goes into a
# file of its own, NAME.debug, which the stripped binary names in its
# .gnu_debuglink section. gdb reads that link, natively and for the Windows
# binaries alike, and finds the file in the binary's own folder. The build
# folder's binaries keep their debug information: the tests and a debugger run
# those as they are.
#
#   zem_stripped_binary(TARGET NAME)
#     makes ${ZEM_STRIPPED_DIR}/NAME and ${ZEM_STRIPPED_DIR}/NAME.debug from the
#     target's binary whenever it is rebuilt.
set(ZEM_STRIPPED_DIR ${CMAKE_BINARY_DIR}/stripped)

function(zem_stripped_binary target name)
  set(stripped ${ZEM_STRIPPED_DIR}/${name})
  set(debug ${ZEM_STRIPPED_DIR}/${name}.debug)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(strip --strip-all)
  else()
    set(strip --strip-unneeded)   # keeps what a shared library's loader needs
  endif()
  add_custom_command(OUTPUT ${stripped} ${debug}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEM_STRIPPED_DIR}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
    COMMAND ${CMAKE_OBJCOPY} ${strip} --add-gnu-debuglink=${debug}
            $<TARGET_FILE:${target}> ${stripped}
    DEPENDS ${target}
    COMMENT "Stripping ${name}, its debug information into ${name}.debug"
    VERBATIM)
  add_custom_target(zem_stripped_${target} ALL DEPENDS ${stripped} ${debug})
endfunction()
