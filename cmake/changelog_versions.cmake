# The changelogs name the project's version in their newest entries, so that a
# version raised in project() cannot ship with notes of the one before:
# CHANGELOG.md's first "## VERSION" heading, and the Debian changelog's first
# line, "zem (VERSION-REVISION) ...". Configuring fails when either differs.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md zem_release_headings REGEX "^## [0-9]")
list(GET zem_release_headings 0 zem_newest_release)
if(NOT zem_newest_release MATCHES "^## ${PROJECT_VERSION}( |$)")
  message(FATAL_ERROR "CHANGELOG.md's newest entry is \"${zem_newest_release}\", not ${PROJECT_VERSION}, the project's version")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog zem_debian_newest LIMIT_COUNT 1)
if(NOT zem_debian_newest MATCHES "^zem \\(${PROJECT_VERSION}-[0-9]+\\) ")
  message(FATAL_ERROR "cmake/debian/changelog's newest entry is \"${zem_debian_newest}\", not ${PROJECT_VERSION}, the project's version")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
