# Warnings are on for every target of the project and kept clean.
function(skarnhold_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
    $<$<BOOL:${SKARNHOLD_WERROR}>:-Werror>)
endfunction()

# A test executable that registers each of its cases with CTest, so they run in parallel.
function(skarnhold_test name)
  add_executable(${name} ${ARGN})
  skarnhold_warnings(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
