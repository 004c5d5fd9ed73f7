# Debian packages of the native build, made by CPack's DEB generator in a build
# configured with -DZEM_DEBIAN_PACKAGES=ON (scripts/make-debian-packages.sh):
#   libzem1      the library, its shlibs and symbols files, the ldconfig trigger
#   libzem-dev   the header, the development link, pkg-config and CMake files
#   zemtool      the tool and its manual page
#   zem-dbg      the debug files, where gdb looks for them (/usr/lib/debug)
# each with its copyright file and changelog as Debian policy has them. CPack
# rather than debian/ for dpkg-buildpackage: the install rules and the stripped
# binaries with their debug links are the ones the other packages ship, made
# once by this project's own build.
set(ZEM_DEBIAN_REVISION 1)
set(ZEM_DEBIAN_VERSION ${PROJECT_VERSION}-${ZEM_DEBIAN_REVISION})

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL libzem1 libzem-dev zemtool zem-dbg)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZEM_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zem maintainers <maintainers@users.noreply.c-seed-b3a626b8.example>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Every file owned by root, modes as installed.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

string(CONCAT CPACK_COMPONENT_LIBZEM1_DESCRIPTION
    "read access to the data files beside printer drivers\n"
    "zem reads the ZEMF data files installed beside printer drivers: it loads a\n"
    "file whole, validates it, lays its companion file over it, and copies its\n"
    "header information and entries into a host's buffers. This package holds\n"
    "the shared library.")

set(CPACK_DEBIAN_LIBZEM1_PACKAGE_NAME libzem1)
set(CPACK_DEBIAN_LIBZEM1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBZEM1_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/generated/debian/shlibs ${CMAKE_BINARY_DIR}/generated/debian/symbols
    ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)

string(CONCAT CPACK_COMPONENT_LIBZEM-DEV_DESCRIPTION
    "read access to the data files beside printer drivers (development files)\n"
    "zem reads the ZEMF data files installed beside printer drivers. This package\n"
    "holds what a program built against the library needs: the header zem.h, the\n"
    "development link, a pkg-config file and a CMake package (zem::zem).")

set(CPACK_DEBIAN_LIBZEM-DEV_PACKAGE_NAME libzem-dev)
set(CPACK_DEBIAN_LIBZEM-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBZEM-DEV_PACKAGE_DEPENDS "libzem1 (= ${ZEM_DEBIAN_VERSION})")

string(CONCAT CPACK_COMPONENT_ZEMTOOL_DESCRIPTION
    "inspect, check, compare and build zem data files\n"
    "zemtool opens data files through the zem library as a printer driver's host\n"
    "does, says whether the library accepts each file and why not, compares two\n"
    "of them field by field, and dumps and builds them as JSON.")

set(CPACK_DEBIAN_ZEMTOOL_PACKAGE_NAME zemtool)
set(CPACK_DEBIAN_ZEMTOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_ZEMTOOL_PACKAGE_DEPENDS "libzem1 (= ${ZEM_DEBIAN_VERSION})")

string(CONCAT CPACK_COMPONENT_ZEM-DBG_DESCRIPTION
    "debug symbols of the zem library and zemtool\n"
    "The separate debug files of libzem.so.1 and zemtool, which gdb finds through\n"
    "their debug links in /usr/lib/debug.")

set(CPACK_DEBIAN_ZEM-DBG_PACKAGE_NAME zem-dbg)
set(CPACK_DEBIAN_ZEM-DBG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_ZEM-DBG_PACKAGE_DEPENDS
    "libzem1 (= ${ZEM_DEBIAN_VERSION}), zemtool (= ${ZEM_DEBIAN_VERSION})")
set(CPACK_DEBIAN_ZEM-DBG_PACKAGE_SHLIBDEPS OFF)

# The shlibs file, and a symbols file made from the export lists, the same
# names libzem.so's version script exports; each first exported in 1.0.0.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated/debian)
file(WRITE ${CMAKE_BINARY_DIR}/generated/debian/shlibs
     "libzem ${PROJECT_VERSION_MAJOR} libzem1 (>= ${PROJECT_VERSION})\n")
set(symbols "libzem.so.${PROJECT_VERSION_MAJOR} libzem1 #MINVER#\n* Build-Depends-Package: libzem-dev\n")
get_property(exported GLOBAL PROPERTY ZEM_EXPORTED_NAMES)
foreach(name ${exported})
  string(APPEND symbols " ${name}@Base 1.0.0\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/generated/debian/symbols "${symbols}")
