# What cmake --install puts in place, and the packages CPack makes of it: the
# header, the library (on Windows the DLL, its import library and .def file),
# zemtool, the documents, a CMake package config and, natively, a pkg-config file.
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/include/zem.h ${CMAKE_BINARY_DIR}/generated/zem_version.h
        DESTINATION include)
if(WIN32)
  # The DLL alone: the import library hosts need is the one made from the .def.
  install(FILES $<TARGET_FILE:zem> DESTINATION bin)
  install(FILES ${CMAKE_BINARY_DIR}/lib/libzem.dll.a DESTINATION lib)
  install(FILES ${ZEM_DEF_FILE} DESTINATION lib RENAME zem.def)
  set(ZEM_INSTALLED_LIBRARY bin/zem.dll)
else()
  install(TARGETS zem LIBRARY DESTINATION lib)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/zem.pc.in ${CMAKE_BINARY_DIR}/generated/zem.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/zem.pc DESTINATION lib/pkgconfig)
  set(ZEM_INSTALLED_LIBRARY lib/libzem.so.${PROJECT_VERSION})
endif()
install(TARGETS zemtool RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/FORMAT.md
              ${PROJECT_SOURCE_DIR}/docs/zemtool.md
        DESTINATION share/doc/zem)

configure_file(${PROJECT_SOURCE_DIR}/cmake/zemConfig.cmake.in
               ${CMAKE_BINARY_DIR}/generated/zemConfig.cmake @ONLY)
# The version file also refuses a package of the other word size.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/generated/zemConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/generated/zemConfig.cmake
              ${CMAKE_BINARY_DIR}/generated/zemConfigVersion.cmake
        DESTINATION lib/cmake/zem)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(ZEM_PACKAGE_SYSTEM win32)
  else()
    set(ZEM_PACKAGE_SYSTEM win64)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
  set(ZEM_PACKAGE_SYSTEM linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_NAME zem)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zem-${PROJECT_VERSION}-${ZEM_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Read access to the ZEMF data files installed beside printer drivers")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
