# The sources for 32-bit Windows as Visual Studio's clang-cl compiles them (see clang-cl.cmake).
set(CMAKE_SYSTEM_PROCESSOR X86)
set(ZEM_MSVC_TRIPLE i686-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl.cmake)
