# Each system's export list, made from one source: src/interface/exports.list
# (the exports of every system) and the platform folder's exports.list (that
# system's own), each line a name and the bytes of its arguments, and PRIVATE
# for a name the DLL exports but its import libraries leave out (DllMain, which
# no host calls: a DLL linked against zem without an entry point of its own
# would otherwise import zem's).
#
#   zem_export_list(OUT PLATFORM-FOLDER)
#     Windows: OUT is generated/zem.def, the names with their __stdcall
#     decorations on 32-bit Windows (the DLL is linked with --kill-at, so it
#     exports the plain names while the import libraries made from the .def
#     still resolve the decorated ones a caller references), plain on 64-bit.
#     Elsewhere: OUT is generated/libzem.map, a version script that hides every
#     other name, and generated/libzem.exports, the same names as a linker's
#     exported-symbols list (Apple's ld, whose C names carry an underscore).
# Writes FILE only when its text changes, so that nothing relinks for nothing.
function(_zem_write_changed file text)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()

function(zem_export_list out platform_folder)
  set(sources ${PROJECT_SOURCE_DIR}/src/interface/exports.list
              ${PROJECT_SOURCE_DIR}/src/${platform_folder}/exports.list)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  set(entries)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[A-Za-z_]")
    foreach(line ${lines})
      if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*) +([0-9]+)( +PRIVATE)?$")
        message(FATAL_ERROR "${source}: '${line}' is not NAME ARGUMENT-BYTES [PRIVATE]")
      endif()
      set(entry "${CMAKE_MATCH_1}@${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_3)
        string(APPEND entry " PRIVATE")
      endif()
      list(APPEND entries "${entry}")
    endforeach()
  endforeach()
  list(SORT entries)
  if(WIN32)
    set(text "; zem.dll's exports, made from src/interface/exports.list and\n; src/${platform_folder}/exports.list.")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      string(APPEND text " Listed with their __stdcall decorations and linked with\n; --kill-at, so the DLL exports the plain names while the import library still\n; resolves the decorated names a stdcall caller references.\n")
    else()
      string(APPEND text " 64-bit Windows has one calling convention,\n; and its names carry no decoration.\n")
    endif()
    string(APPEND text "LIBRARY zem.dll\nEXPORTS\n")
    foreach(entry ${entries})
      if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
        string(REGEX REPLACE "@[0-9]+" "" entry "${entry}")
      endif()
      string(APPEND text "    ${entry}\n")
    endforeach()
    set(list ${CMAKE_BINARY_DIR}/generated/zem.def)
    _zem_write_changed(${list} "${text}")
  else()
    set(text "{\n  global:\n")
    set(apple "")
    set(names "")
    foreach(entry ${entries})
      string(REGEX REPLACE "@.*" "" name "${entry}")
      list(APPEND names ${name})
      string(APPEND text "    ${name};\n")
      string(APPEND apple "_${name}\n")
    endforeach()
    string(APPEND text "  local:\n    *;\n};\n")
    set(list ${CMAKE_BINARY_DIR}/generated/libzem.map)
    _zem_write_changed(${list} "${text}")
    _zem_write_changed(${CMAKE_BINARY_DIR}/generated/libzem.exports "${apple}")
    # For the Debian symbols file (debian_packages.cmake).
    set_property(GLOBAL PROPERTY ZEM_EXPORTED_NAMES ${names})
  endif()
  set(${out} ${list} PARENT_SCOPE)
endfunction()
