# Warnings are on for every target of the project and kept clean; SKARNHOLD_WERROR (on in every
# build tools/build makes) turns them into errors.
option(SKARNHOLD_WERROR "Treat compiler warnings as errors" OFF)
function(skarnhold_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
    $<$<BOOL:${SKARNHOLD_WERROR}>:-Werror>)
endfunction()

# A test executable that registers each of its cases with CTest, so they run in parallel:
#   skarnhold_test(name [NO_SANITIZE] [TIMEOUT seconds] sources...)
# TIMEOUT replaces the 120 s a case may take before CTest stops it (for long matches, whose
# time under the sanitizers on a small machine comes near that bound).
# NO_SANITIZE labels every case `no_sanitize`, which the sanitizer run of tools/test leaves out
# (for cases whose subject the sanitizers cannot run, such as a GPU driver, or that take too
# long under them); the sanitizer tree does not build such an executable at all.
function(skarnhold_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_SANITIZE" "TIMEOUT" "")
  if(arg_NO_SANITIZE AND SKARNHOLD_SANITIZE)
    # Declared, so that its folder's settings still apply, but neither built nor registered.
    add_executable(${name} EXCLUDE_FROM_ALL ${arg_UNPARSED_ARGUMENTS})
    return()
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  skarnhold_warnings(${name})
  # A test's own sources compile unoptimized in every tree: the code under test is the
  # libraries', optimized as it ships, while optimizing the test bodies (the test framework's
  # macros) made the tests' units the costlier half of the release tree's compile and tested
  # nothing.
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  if(EMSCRIPTEN)
    # One node run per module: starting the runtime once per case would cost more than the cases.
    target_link_options(${name} PRIVATE ${SKARNHOLD_WEB_TEST_LINK_OPTIONS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS wasm)
    return()
  endif()
  set(labels)
  if(arg_NO_SANITIZE)
    set(labels LABELS no_sanitize)
  endif()
  set(timeout 120)
  if(arg_TIMEOUT)
    set(timeout ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout} ${labels})
endfunction()
