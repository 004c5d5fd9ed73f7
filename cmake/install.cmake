# What cmake --install puts in place, and the packages CPack makes of it: the
# header, the library (on Windows the DLL, its import libraries and .def file),
# zemtool, the documents, a CMake package config and, natively, a pkg-config
# file. The binaries are installed stripped (component zem); their debug files
# are component debug, a package of their own.
include(CMakePackageConfigHelpers)

# The components: one package of everything a host needs and one of the debug
# files; for Debian the library, its development files and the tool apart.
if(ZEM_DEBIAN_PACKAGES)
  if(WIN32)
    message(FATAL_ERROR "ZEM_DEBIAN_PACKAGES is for the native build")
  endif()
  set(ZEM_COMPONENT_LIBRARY libzem1)
  set(ZEM_COMPONENT_DEVELOPMENT libzem-dev)
  set(ZEM_COMPONENT_TOOL zemtool)
  set(ZEM_COMPONENT_DEBUG zem-dbg)
else()
  set(ZEM_COMPONENT_LIBRARY zem)
  set(ZEM_COMPONENT_DEVELOPMENT zem)
  set(ZEM_COMPONENT_TOOL zem)
  set(ZEM_COMPONENT_DEBUG debug)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debug_files.cmake)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/msvc_import_library.cmake)
  set(ZEM_LIBRARY_FILE zem.dll)
  set(ZEM_LIBRARY_DESTINATION bin)
  set(ZEM_TOOL_FILE zemtool.exe)
else()
  # The library's folder as the system names it: CMAKE_INSTALL_LIBDIR (lib by
  # default; lib64, or Debian's lib/x86_64-linux-gnu under /usr).
  include(GNUInstallDirs)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR must be relative to the install prefix (lib64), "
                        "not ${CMAKE_INSTALL_LIBDIR}: the package finds its files from where it lies")
  endif()
  set(ZEM_LIBRARY_FILE libzem.so.${PROJECT_VERSION})
  set(ZEM_LIBRARY_DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(ZEM_TOOL_FILE zemtool)
endif()
# Where the CMake and pkg-config files go, and the way from them to the prefix,
# so that a package moved elsewhere still finds itself.
set(ZEM_LIBRARY_FOLDER ${ZEM_LIBRARY_DESTINATION})
if(WIN32)
  set(ZEM_LIBRARY_FOLDER lib)
endif()
set(ZEM_CMAKE_PACKAGE_DIR ${ZEM_LIBRARY_FOLDER}/cmake/zem)
file(RELATIVE_PATH ZEM_CONFIG_TO_PREFIX /prefix/${ZEM_CMAKE_PACKAGE_DIR} /prefix)
file(RELATIVE_PATH ZEM_PC_TO_PREFIX /prefix/${ZEM_LIBRARY_FOLDER}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" ZEM_CONFIG_TO_PREFIX "${ZEM_CONFIG_TO_PREFIX}")
string(REGEX REPLACE "/$" "" ZEM_PC_TO_PREFIX "${ZEM_PC_TO_PREFIX}")
set(ZEM_INSTALLED_LIBRARY ${ZEM_LIBRARY_DESTINATION}/${ZEM_LIBRARY_FILE})
zem_stripped_binary(zem ${ZEM_LIBRARY_FILE})
zem_stripped_binary(zemtool ${ZEM_TOOL_FILE})

# Everything the install rules take from the build folder, as one target; the
# install step builds it first, so cmake --install and cpack work on a build
# folder that made only some targets (the main job's, say), in the build type
# being installed.
add_custom_target(zem_install_files DEPENDS zem_stripped_zem zem_stripped_zemtool)
if(WIN32)
  add_dependencies(zem_install_files zem_import_library zem_msvc_import_library)
endif()
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target zem_install_files
                          --config \"\${CMAKE_INSTALL_CONFIG_NAME}\"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR \"building what the install takes failed\")
  endif()" ALL_COMPONENTS)

if(ZEM_DEBIAN_PACKAGES)
  # Each package's copyright file and changelog, as Debian policy places them;
  # the changelog and the manual page compressed the reproducible way.
  set(debian ${CMAKE_BINARY_DIR}/generated/debian)
  file(MAKE_DIRECTORY ${debian})
  foreach(source cmake/debian/changelog docs/zemtool.1)
    get_filename_component(name ${source} NAME)
    execute_process(COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${source} OUTPUT_FILE ${debian}/${name}.gz
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${source}")
    endif()
  endforeach()
  foreach(package ${ZEM_COMPONENT_LIBRARY} ${ZEM_COMPONENT_DEVELOPMENT} ${ZEM_COMPONENT_TOOL} ${ZEM_COMPONENT_DEBUG})
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION share/doc/${package} COMPONENT ${package})
    install(FILES ${debian}/changelog.gz DESTINATION share/doc/${package} RENAME changelog.Debian.gz
            COMPONENT ${package})
  endforeach()
  set(ZEM_LIBRARY_PERMISSIONS PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/zem COMPONENT zem)
  set(ZEM_LIBRARY_PERMISSIONS PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                          WORLD_READ WORLD_EXECUTE)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/zem.h ${CMAKE_BINARY_DIR}/generated/zem_version.h
        DESTINATION include COMPONENT ${ZEM_COMPONENT_DEVELOPMENT})
# A shared library needs no execute bit (Debian's policy); the archives keep it.
install(FILES ${ZEM_STRIPPED_DIR}/${ZEM_LIBRARY_FILE} DESTINATION ${ZEM_LIBRARY_DESTINATION}
        ${ZEM_LIBRARY_PERMISSIONS} COMPONENT ${ZEM_COMPONENT_LIBRARY})
install(PROGRAMS ${ZEM_STRIPPED_DIR}/${ZEM_TOOL_FILE} DESTINATION bin COMPONENT ${ZEM_COMPONENT_TOOL})
if(WIN32)
  # Authenticode, when the environment names a certificate and its key.
  install(CODE "
    set(ZEM_SIGN_FILES ${ZEM_INSTALLED_LIBRARY} bin/${ZEM_TOOL_FILE})
    include(\"${PROJECT_SOURCE_DIR}/cmake/sign_windows_binaries.cmake\")" COMPONENT ${ZEM_COMPONENT_LIBRARY})
endif()
# The debug files are a package of their own. Natively a plain cmake --install
# leaves them out (cmake --install --component debug, and cpack, put them in);
# on Windows the PDBs go beside the binaries, where debuggers look first.
# Debian's debug files go where gdb looks for a debug link's file:
# /usr/lib/debug and the binary's own folder.
set(ZEM_DEBUG_INSTALL COMPONENT ${ZEM_COMPONENT_DEBUG})
if(NOT WIN32)
  list(APPEND ZEM_DEBUG_INSTALL EXCLUDE_FROM_ALL)
endif()
set(ZEM_DEBUG_PREFIX "")
if(ZEM_DEBIAN_PACKAGES)
  set(ZEM_DEBUG_PREFIX lib/debug/usr/)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/zem ${ZEM_DEBUG_INSTALL})
endif()
install(FILES ${ZEM_DEBUG_FILE_zem} DESTINATION ${ZEM_DEBUG_PREFIX}${ZEM_LIBRARY_DESTINATION} ${ZEM_DEBUG_INSTALL})
install(FILES ${ZEM_DEBUG_FILE_zemtool} DESTINATION ${ZEM_DEBUG_PREFIX}bin ${ZEM_DEBUG_INSTALL})
if(ZEM_DEBUG_FORMAT STREQUAL "pdb")
  install(DIRECTORY ${ZEM_SYMBOL_STORE_DIR}/ DESTINATION symbols ${ZEM_DEBUG_INSTALL})
endif()

if(WIN32)
  # The DLL alone: the import libraries hosts need are the ones made from the .def.
  install(FILES ${CMAKE_BINARY_DIR}/lib/libzem.dll.a ${ZEM_MSVC_IMPORT_LIBRARY}
          DESTINATION lib COMPONENT zem)
  install(FILES ${ZEM_DEF_FILE} DESTINATION lib RENAME zem.def COMPONENT zem)
  # A toolchain file for a host project's own mingw-w64 build.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(ZEM_MINGW_TRIPLET i686-w64-mingw32)
    set(ZEM_PACKAGE_BITS 32)
  else()
    set(ZEM_MINGW_TRIPLET x86_64-w64-mingw32)
    set(ZEM_PACKAGE_BITS 64)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/mingw-host-toolchain.cmake.in
                 ${CMAKE_BINARY_DIR}/generated/mingw-toolchain.cmake @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/mingw-toolchain.cmake
                ${PROJECT_SOURCE_DIR}/cmake/mingw_runtime.cmake
          DESTINATION share/zem COMPONENT zem)
else()
  # The soname's link, which programs load, and the development link -lzem
  # finds; both in the install manifest, so that an uninstall by it removes them.
  foreach(link libzem.so.${PROJECT_VERSION_MAJOR}:${ZEM_LIBRARY_FILE}:${ZEM_COMPONENT_LIBRARY}
               libzem.so:libzem.so.${PROJECT_VERSION_MAJOR}:${ZEM_COMPONENT_DEVELOPMENT})
    string(REPLACE ":" ";" parts ${link})
    list(GET parts 0 name)
    list(GET parts 1 target)
    list(GET parts 2 component)
    install(CODE "
      set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZEM_LIBRARY_DESTINATION}\")
      set(path \"\${folder}/${name}\")
      file(MAKE_DIRECTORY \"\${folder}\")
      file(CREATE_LINK ${target} \"\${path}\" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${path}\")"
      COMPONENT ${component})
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/zem.pc.in ${CMAKE_BINARY_DIR}/generated/zem.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/zem.pc DESTINATION ${ZEM_LIBRARY_FOLDER}/pkgconfig
          COMPONENT ${ZEM_COMPONENT_DEVELOPMENT})
endif()
# The example pair's JSON, which zemtool build makes data files of, and the host
# example that reads them: what a host's developer starts from.
set(ZEM_EXAMPLE_FILES ${PROJECT_SOURCE_DIR}/examples/sampad.json ${PROJECT_SOURCE_DIR}/examples/samped.json
                      ${PROJECT_SOURCE_DIR}/examples/host_example.c)
# The package's README says what the package holds; the repository's names the
# repository's files.
configure_file(${PROJECT_SOURCE_DIR}/docs/PACKAGE.md ${CMAKE_BINARY_DIR}/generated/README.md @ONLY)
if(ZEM_DEBIAN_PACKAGES)
  install(FILES ${ZEM_EXAMPLE_FILES} DESTINATION share/doc/${ZEM_COMPONENT_DEVELOPMENT}/examples
          COMPONENT ${ZEM_COMPONENT_DEVELOPMENT})
  install(FILES ${CMAKE_BINARY_DIR}/generated/README.md ${PROJECT_SOURCE_DIR}/docs/FORMAT.md
                ${PROJECT_SOURCE_DIR}/docs/zemtool.md
          DESTINATION share/doc/${ZEM_COMPONENT_TOOL} COMPONENT ${ZEM_COMPONENT_TOOL})
  install(FILES ${CMAKE_BINARY_DIR}/generated/debian/zemtool.1.gz DESTINATION share/man/man1
          COMPONENT ${ZEM_COMPONENT_TOOL})
else()
  install(FILES ${CMAKE_BINARY_DIR}/generated/README.md ${PROJECT_SOURCE_DIR}/docs/FORMAT.md
                ${PROJECT_SOURCE_DIR}/docs/zemtool.md
          DESTINATION share/doc/zem COMPONENT zem)
  install(FILES ${ZEM_EXAMPLE_FILES} DESTINATION share/doc/zem/examples COMPONENT zem)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/zemtool.1 DESTINATION share/man/man1 COMPONENT zem)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(ZEM_PACKAGE_SYSTEM win${ZEM_PACKAGE_BITS})
else()
  set(CPACK_GENERATOR TGZ)
  set(ZEM_PACKAGE_SYSTEM linux-${CMAKE_SYSTEM_PROCESSOR})
endif()

configure_file(${PROJECT_SOURCE_DIR}/cmake/zemConfig.cmake.in
               ${CMAKE_BINARY_DIR}/generated/zemConfig.cmake @ONLY)
# The version file refuses a package of another system or word size.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/generated/zemConfigVersionNumber.cmake
                                 COMPATIBILITY SameMajorVersion)
file(READ ${CMAKE_BINARY_DIR}/generated/zemConfigVersionNumber.cmake ZEM_BASIC_VERSION_CHECK)
configure_file(${PROJECT_SOURCE_DIR}/cmake/zemConfigVersion.cmake.in
               ${CMAKE_BINARY_DIR}/generated/zemConfigVersion.cmake @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/zemConfig.cmake
              ${CMAKE_BINARY_DIR}/generated/zemConfigVersion.cmake
        DESTINATION ${ZEM_CMAKE_PACKAGE_DIR} COMPONENT ${ZEM_COMPONENT_DEVELOPMENT})

set(CPACK_PACKAGE_NAME zem)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Packages that reproduce: every file's time in them is SOURCE_DATE_EPOCH
# (see cpack_project_config.cmake.in).
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake.in
               ${CMAKE_BINARY_DIR}/generated/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/generated/cpack_project_config.cmake)
if(ZEM_DEBIAN_PACKAGES)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
  include(CPack)
  return()
endif()
# Two archives that unpack into one folder: zem-VERSION-SYSTEM with everything a
# host needs, and zem-VERSION-SYSTEM-dbg with the debug files beside the binaries.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zem-${PROJECT_VERSION}-${ZEM_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Read access to the ZEMF data files installed beside printer drivers")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL zem debug)
set(CPACK_ARCHIVE_ZEM_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-dbg)
include(CPack)
