# One library per folder and one test executable per folder, so a new source file needs no
# change here: sources are picked up by name (foo.cpp, foo_test.cpp). A build for another system
# leaves out the sources that DUPLORA_SKIP_SOURCES (a regular expression on the path) matches.

function(duplora_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  if(DUPLORA_SKIP_SOURCES)
    list(FILTER sources EXCLUDE REGEX "${DUPLORA_SKIP_SOURCES}")
  endif()
  if(sources)
    add_library(duplora_${name} STATIC ${sources})
    target_include_directories(duplora_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(duplora_${name} PUBLIC ${ARGN})
  else()
    add_library(duplora_${name} INTERFACE)
    target_include_directories(duplora_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(duplora_${name} INTERFACE ${ARGN})
  endif()
endfunction()

function(duplora_tests name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp
       ${CMAKE_SOURCE_DIR}/${dir}/testing/*.cpp)
  # The platform's testing folder is the shared duplora_test_support library.
  list(FILTER sources EXCLUDE REGEX "/src/platform/testing/")
  if(DUPLORA_SKIP_SOURCES)
    list(FILTER sources EXCLUDE REGEX "${DUPLORA_SKIP_SOURCES}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} duplora_test_support GTest::gtest GTest::gmock
                        GTest::gtest_main)
  # A build for another system may name these folders as its tests see them.
  if(NOT DUPLORA_TESTS_SOURCE_DIR)
    set(DUPLORA_TESTS_SOURCE_DIR ${CMAKE_SOURCE_DIR})
  endif()
  if(NOT DUPLORA_TESTS_BINARY_DIR)
    set(DUPLORA_TESTS_BINARY_DIR ${CMAKE_BINARY_DIR})
  endif()
  target_compile_definitions(${name} PRIVATE DUPLORA_SOURCE_DIR="${DUPLORA_TESTS_SOURCE_DIR}"
                             DUPLORA_BINARY_DIR="${DUPLORA_TESTS_BINARY_DIR}")
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator each start costs a second: the whole executable is one test.
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
  endif()
endfunction()
