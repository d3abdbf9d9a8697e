# Shared compile settings and test helpers for both build trees.
include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_compile_options(-Wall -Wextra)

if(WIN32)
  # C and C++ runtimes linked in, so one copied file runs on any Windows.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
  # The player and the window system call us with only 4-byte stack alignment. (The x86_64
  # calling convention keeps 16 bytes, and the option does not exist there.)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_options(-mincoming-stack-boundary=2)
  endif()
else()
  option(SANITIZE "Build native code with AddressSanitizer and UBSan" ON)
  if(SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

# GoogleTest from Debian's source package, built in each tree with that tree's compiler.
if(NOT TARGET gtest)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/VersionInfo.cmake)

# project_test(NAME SOURCES... [LIBS ...] [LABELS ...] [LOCK ...])
# A GoogleTest executable whose cases become CTest tests. Under the Windows tree the cases
# are listed and run through the Wine runner; LOCK serialises tests sharing one machine's
# player window; MACHINE gives the tests a Wine prefix of their own, ADDRESS (10.250.0.N) that
# machine a network of its own.
function(project_test name)
  cmake_parse_arguments(T "" "MACHINE;ADDRESS" "SOURCES;LIBS;LABELS;LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
  set(props LABELS "${T_LABELS}")
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK "${T_LOCK}")
  endif()
  # The machine goes to the Wine runner through the test's own emulator command, for listing
  # and running alike: an ENVIRONMENT of two entries does not survive the discovery's
  # properties list (its second entry became a property name, and the address was lost).
  set(env "")
  if(T_MACHINE)
    list(APPEND env "WINE_MACHINE=${T_MACHINE}")
  endif()
  if(T_ADDRESS)
    list(APPEND env "WINE_ADDRESS=${T_ADDRESS}")
  endif()
  if(env AND CMAKE_CROSSCOMPILING_EMULATOR)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      env ${env} ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# generate_pictures(VAR KIND FILE [KIND FILE ...]): pictures drawn by tools/picgen.py into the
# current build folder; VAR receives their paths, for a .rc file's OBJECT_DEPENDS.
function(generate_pictures var)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(GLOB generators CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/picgen/*.py)
  set(outputs "")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args kind file)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${file})
    add_custom_command(OUTPUT ${out}
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/picgen.py ${kind} ${out}
      DEPENDS ${PROJECT_SOURCE_DIR}/tools/picgen.py ${generators})
    list(APPEND outputs ${out})
  endwhile()
  set(${var} ${outputs} PARENT_SCOPE)
endfunction()
