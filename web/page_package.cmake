# The page's package: zem-page-VERSION.zip, the page with its manual and the
# licence, nothing to install or unpack beside it. Reproducible as the other
# packages are: every file's time is SOURCE_DATE_EPOCH.
install(FILES ${ZEM_PAGE} DESTINATION . COMPONENT page)
install(FILES ${PROJECT_SOURCE_DIR}/docs/page.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT page)
# cmake --install and cpack build the page first.
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target zem_page
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR \"building the page failed\")
  endif()" ALL_COMPONENTS)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zem-page)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zem-page-${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A page that shows zem data files as the library judges them, offline")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL page)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake.in
               ${CMAKE_BINARY_DIR}/generated/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/generated/cpack_project_config.cmake)
include(CPack)
