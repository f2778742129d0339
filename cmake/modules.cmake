# One library per folder and one test executable per folder, so a new source file needs no
# change here: sources are picked up by name (foo.cpp, foo_test.cpp).

function(duplora_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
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
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} duplora_test_support GTest::gtest GTest::gmock
                        GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    DUPLORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" DUPLORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endfunction()
