# The sources for 64-bit Windows as Visual Studio's clang-cl compiles them (see clang-cl.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZEM_MSVC_TRIPLE x86_64-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl.cmake)
