# vindle_library(<name> SOURCES <files...> DEPS <targets...>)
# A static library with an explicit list of files: each folder's, except the folders whose files
# are chapters of another folder's library (target_sources there).
function(vindle_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# vindle_test(<name> SOURCES <files...> DEPS <targets...>)
# One ctest test per test program, which runs all its cases in one process; its main
# (tests/support/TestMain.cpp) runs offscreen and gives each case a fresh registry and data folder
# (so it links the registry). A program runs longer than one case did: its time limit is that of
# the whole program.
function(vindle_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vindle_registry GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 1200)
endfunction()
