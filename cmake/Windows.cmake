# The Windows build, cross-compiled by scripts/windows with mingw-w64
# (cmake/mingw-w64.cmake): SDL2 and its libraries come, static, from
# scripts/windows's cache (QUILLORB_WINDOWS_PREFIX); the music goes to the
# system's MIDI device through winmm instead of FluidSynth.
set(QUILLORB_WINDOWS_PREFIX "" CACHE PATH "where scripts/windows installed the libraries")
if(NOT QUILLORB_WINDOWS_PREFIX)
  message(FATAL_ERROR "QUILLORB_WINDOWS_PREFIX is not set: build the Windows port with scripts/windows")
endif()

# The same name the desktop's pkg-config gives the libraries, so src/ links
# them the one way.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set(windows_lib_files "")
foreach(lib SDL2_mixer SDL2_image SDL2_ttf SDL2 freetype png16 z)
  list(APPEND windows_lib_files ${QUILLORB_WINDOWS_PREFIX}/lib/lib${lib}.a)
endforeach()
# What SDL2's static library takes from the system.
list(APPEND windows_lib_files winmm imm32 version setupapi ole32 oleaut32 uuid gdi32 user32 advapi32 shell32 psapi)
set_target_properties(PkgConfig::SDL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${QUILLORB_WINDOWS_PREFIX}/include/SDL2;${QUILLORB_WINDOWS_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "${windows_lib_files}")

add_subdirectory(src)

# One program that needs no DLL beside it: the C and C++ runtimes and the
# thread library linked in.
add_link_options(-static -static-libgcc -static-libstdc++)

add_executable(quillorb-sim src/sim_main.cpp)
target_link_libraries(quillorb-sim PRIVATE quillorb_sim)
target_link_options(quillorb-sim PRIVATE -static -mconsole)

# The game: no console window (-mwindows), the icon as resource 101.
add_executable(quillorb src/main.cpp dist/windows/quillorb.rc)
target_link_libraries(quillorb PRIVATE quillorb_app)
target_link_options(quillorb PRIVATE -static -mwindows)
set_source_files_properties(dist/windows/quillorb.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/quillorb.ico)
# The icon from the dragon of the desktop icons, made at build time.
find_program(QUILLORB_CONVERT convert REQUIRED)
set(icon_sizes 16 32 48 64 128 256)
set(icon_pngs "")
foreach(size ${icon_sizes})
  list(APPEND icon_pngs ${CMAKE_SOURCE_DIR}/dist/icons/hicolor/${size}x${size}/apps/io.github.quillorb.quillorb.png)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/quillorb.ico
  COMMAND ${QUILLORB_CONVERT} ${icon_pngs} ${CMAKE_BINARY_DIR}/quillorb.ico
  DEPENDS ${icon_pngs} VERBATIM)
target_include_directories(quillorb PRIVATE ${CMAKE_BINARY_DIR})
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_BINARY_DIR}")

# The platform's own tests (tests/kit/platform) as a Windows program, which
# tests/scripts/windows_platform.sh runs under wine; googletest from Debian's
# googletest package, which ships its sources.
set(QUILLORB_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "googletest's sources")
if(EXISTS ${QUILLORB_GTEST_SOURCE}/src/gtest-all.cc)
  add_library(windows_gtest STATIC ${QUILLORB_GTEST_SOURCE}/src/gtest-all.cc ${QUILLORB_GTEST_SOURCE}/src/gtest_main.cc)
  target_include_directories(windows_gtest PUBLIC ${QUILLORB_GTEST_SOURCE}/include PRIVATE ${QUILLORB_GTEST_SOURCE})
  target_compile_options(windows_gtest PRIVATE -w)  # not our code
  # The tests of the platform's calls into the system; the room's other tests need SDL's test set-up.
  set(platform_tests ${CMAKE_SOURCE_DIR}/tests/kit/platform/system_calls_test.cpp)
  add_executable(quillorb-platform-tests ${platform_tests})
  target_link_libraries(quillorb-platform-tests PRIVATE quillorb_kit_platform windows_gtest)
  target_link_options(quillorb-platform-tests PRIVATE -static -mconsole)
endif()
