# The Windows program, cross-built with mingw-w64 (cmake/mingw-w64.cmake): the same core over
# the Win32 backend (src/platform/win32/), no SDL, no terminal, none of the Linux speech engines.
# The tests of the core layers are Windows executables too; CTest runs them under Wine.
#
#   DUPLORA_LINUX_BUILD  the Linux build (build/), whose drive folder the tests read the voice
#                        from: the Windows build records nothing itself
set(DUPLORA_LINUX_BUILD "" CACHE PATH "The Linux build whose drive folder the tests use")

# Sources that only Linux has, and the Linux forms of what src/platform/win32/ replaces. The
# paths, profile, registry and player drive tests are about the Linux stand-ins (drives mapped to
# folders, names matched without regard to case, our profile reader, the REGEDIT4 file, the
# player's drive linked to the installed one), which Windows replaces with its own; the server
# speech tests speak with espeak-ng, and the stand-in for speech-dispatcher listens on a Unix
# socket. The MBROLA library has no mbrola program to hand a real voice to on Windows (its tests
# are built below).
set(DUPLORA_SKIP_SOURCES
    "/src/servers/(speechd_|espeak_|installed_engines)|/src/servers/with_daemon/|/src/platform/(profile|registry)\\.cpp$|/src/platform/win32/(profile|registry)\\.cpp$|/src/platform/(sdl|tty)/|/src/mbrola/(pipe_|entry_points|testing/)|/src/platform/(paths|profile|registry|player_drive)_test\\.cpp$|/src/app/server_speech_test\\.cpp$|/src/servers/testing/fake_speechd\\.cpp$")

# GoogleTest from Debian's sources, built for Windows like the rest.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  # GoogleTest is not held to the program's warnings.
  set_property(TARGET ${library} PROPERTY COMPILE_OPTIONS -w)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
find_package(Threads REQUIRED)

enable_testing()
include(cmake/modules.cmake)

# Windows 7 and later; ANSI names, as the program's texts are Windows-1252.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX
                        _USE_MATH_DEFINES)

duplora_module(platform         src/platform         Threads::Threads)
target_sources(duplora_platform PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/win32/profile.cpp
               ${CMAKE_SOURCE_DIR}/src/platform/win32/registry.cpp)
target_link_libraries(duplora_platform PUBLIC advapi32)
duplora_module(platform_virtual src/platform/virtual duplora_platform GTest::gtest)
duplora_module(platform_win32   src/platform/win32   duplora_platform gdi32 user32 winmm)
duplora_module(console          src/console          duplora_platform)
duplora_module(wave             src/wave             duplora_console)
duplora_module(diphone          src/diphone          duplora_wave)
duplora_module(servers          src/servers          duplora_wave ole32 oleaut32 uuid)
duplora_module(servers_win32    src/servers/win32    duplora_servers ole32 oleaut32 uuid)
duplora_module(tts              src/tts              duplora_wave duplora_servers)
duplora_module(speech           src/speech           duplora_wave duplora_diphone duplora_servers)
duplora_module(game             src/game             duplora_speech)

# The program's own MBROLA library as mbrola.dll beside duplora.exe, where Windows looks for a
# library first: the text-to-speech engine (type 3) speaks through it.
file(GLOB mbrola_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/mbrola/*.cpp)
list(FILTER mbrola_sources EXCLUDE REGEX "(_test|/entry_points)\\.cpp$|${DUPLORA_SKIP_SOURCES}")
add_library(duplora_mbrola_core STATIC ${mbrola_sources})
target_include_directories(duplora_mbrola_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
add_library(duplora_mbrola SHARED ${CMAKE_SOURCE_DIR}/src/mbrola/entry_points.cpp)
target_link_libraries(duplora_mbrola PRIVATE duplora_mbrola_core)
set_target_properties(duplora_mbrola PROPERTIES OUTPUT_NAME mbrola PREFIX ""
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_library(duplora_app STATIC src/app/program.cpp src/app/front_end.cpp src/app/command_line.cpp)
target_compile_definitions(duplora_app PRIVATE DUPLORA_VERSION="${PROJECT_VERSION}")
target_include_directories(duplora_app PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(duplora_app PUBLIC duplora_game duplora_tts)

# A windowed program: no console of its own opens beside the game's window.
add_executable(duplora WIN32 src/app/main_windows.cpp)
target_link_libraries(duplora PRIVATE duplora_app duplora_platform_win32 duplora_servers_win32)
set_target_properties(duplora PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# korval, the voice authors' command line, with drive C: the real one as for the game.
file(GLOB korval_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/korval/*.cpp)
list(FILTER korval_sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
add_library(korval_core STATIC ${korval_sources})
target_include_directories(korval_core PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(korval_core PUBLIC duplora_app duplora_platform_virtual
                      duplora_platform_win32 duplora_servers_win32 GTest::gtest)
add_executable(korval ${CMAKE_SOURCE_DIR}/tools/korval/main.cpp)
target_link_libraries(korval PRIVATE korval_core)
set_target_properties(korval PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

file(GLOB test_support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/testing/*.cpp)
add_library(duplora_test_support STATIC ${test_support_sources})
target_include_directories(duplora_test_support PUBLIC ${CMAKE_SOURCE_DIR}/src)

# Paths the tests read from are Linux paths; under Wine drive Z: is the Linux root.
set(DUPLORA_TESTS_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}")
set(DUPLORA_TESTS_BINARY_DIR "Z:${DUPLORA_LINUX_BUILD}")
duplora_tests(platform_tests src/platform         duplora_platform)
duplora_tests(virtual_tests  src/platform/virtual duplora_platform_virtual)
duplora_tests(win32_tests    src/platform/win32   duplora_platform_win32 duplora_platform_virtual
              duplora_app)
duplora_tests(console_tests  src/console          duplora_console duplora_platform_virtual
              duplora_app)
duplora_tests(wave_tests     src/wave             duplora_wave duplora_platform_virtual)
duplora_tests(diphone_tests  src/diphone          duplora_diphone duplora_platform_virtual)
duplora_tests(speech_tests   src/speech           duplora_speech duplora_platform_virtual)
duplora_tests(servers_tests  src/servers          duplora_servers duplora_platform_virtual)
duplora_tests(game_tests     src/game             duplora_game duplora_platform_virtual)
duplora_tests(app_tests      src/app              duplora_app duplora_platform_virtual)
# mbrola.dll beside the test program, as beside the game.
add_dependencies(app_tests duplora_mbrola)

# The text-to-speech engine's tests load fake MBROLA libraries, made as DLLs from the sources of
# the Linux build's .so ones (src/tts/testing/fake_library/), and the program's own mbrola.dll.
foreach(variant full lacking)
  add_library(fake_mbrola_${variant} MODULE
              ${CMAKE_SOURCE_DIR}/src/tts/testing/fake_library/fake_mbrola_library.cpp)
  target_include_directories(fake_mbrola_${variant} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(fake_mbrola_${variant} PROPERTIES PREFIX ""
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fake_mbrola)
  # Like the program's DLL, it needs no DLL that Windows does not ship.
  target_link_options(fake_mbrola_${variant} PRIVATE -static -static-libgcc -static-libstdc++)
endforeach()
target_compile_definitions(fake_mbrola_lacking PRIVATE FAKE_LACKS_A_NAME)
duplora_tests(tts_tests src/tts duplora_tts duplora_platform_virtual)
target_compile_definitions(tts_tests PRIVATE FAKE_MBROLA_DIR="Z:${CMAKE_BINARY_DIR}/fake_mbrola"
                           OWN_MBROLA_LIBRARY="Z:${CMAKE_BINARY_DIR}/mbrola.dll")
add_dependencies(tts_tests fake_mbrola_full fake_mbrola_lacking duplora_mbrola)

# The MBROLA library's tests, but for those of the system's mbrola program (the pipe renderer,
# and the entry points speaking through the tests' stand-in for it): Windows has no such program.
file(GLOB mbrola_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/mbrola/*_test.cpp)
list(FILTER mbrola_test_sources EXCLUDE REGEX "/(pipe_renderer|entry_points)_test\\.cpp$")
add_executable(mbrola_tests ${mbrola_test_sources}
               ${CMAKE_SOURCE_DIR}/src/mbrola/testing/toy_voice.cpp)
target_link_libraries(mbrola_tests PRIVATE duplora_mbrola_core duplora_mbrola duplora_test_support
                      GTest::gtest GTest::gmock GTest::gtest_main)
target_compile_definitions(mbrola_tests PRIVATE DUPLORA_SOURCE_DIR="${DUPLORA_TESTS_SOURCE_DIR}"
                           DUPLORA_BINARY_DIR="${DUPLORA_TESTS_BINARY_DIR}")
add_test(NAME mbrola_tests COMMAND mbrola_tests)
