# The browser build (configured through the web toolchain, tools/build web): the game, the
# client package and the engine compiled to WebAssembly, and a chosen set of test modules that
# run under node. The toolchain's libraries are its own prebuilt ones; nothing is fetched.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/web.cmake is for the web toolchain")
endif()

# The code throws; the toolchain's default is to abort instead.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# The test framework from its Debian sources, compiled by the same toolchain (it names its
# targets GTest::gtest_main and GTest::gmock itself).
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Node runs the test modules: the host's files as they are, the exit code as the test's result;
# its own fetch cannot read a local module, so it is turned off.
find_program(NODE_JS_EXECUTABLE NAMES nodejs node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${NODE_JS_EXECUTABLE};--no-experimental-fetch" CACHE STRING "" FORCE)
set(SKARNHOLD_WEB_TEST_LINK_OPTIONS -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sTOTAL_STACK=8388608)

# Header-only libraries from Debian (maths, fonts and images) seen alone, not the host's whole
# include folder, whose C library headers are not the toolchain's.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(library glm stb)
  if(NOT EXISTS ${host_headers}/${library})
    file(CREATE_LINK /usr/include/${library} ${host_headers}/${library} SYMBOLIC)
  endif()
endforeach()
include_directories(SYSTEM ${host_headers})
