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

# project_test(NAME SOURCES... [LIBS ...] [LABELS ...] [LOCK ...] [MACHINE M] [ADDRESS A] [SCREEN]
#              [HANG_SECONDS S])
# A GoogleTest executable whose cases become CTest tests. Under the Windows tree the cases
# are listed and run through the Wine runner, with the Wine test kit and its hang watchdog
# (a case that runs longer than HANG_SECONDS, 240 by default, is ended as hung); MACHINE gives
# the tests a Wine prefix of their own, ADDRESS (10.250.0.N) that machine a network of its
# own; LOCK names CTest resource locks.
# SCREEN declares that the tests show windows or read pixels: they must name a machine of
# their own, which then belongs to one of them at a time (see machine_lock), and only they
# may read the screen or send real input (the runner hands them the owner's marker).
function(project_test name)
  cmake_parse_arguments(T "SCREEN" "MACHINE;ADDRESS;HANG_SECONDS" "SOURCES;LIBS;LABELS;LOCK"
    ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
  if(WIN32)
    # The Wine test kit (tools/testkit), and its hang watchdog in every Windows-side test.
    target_link_libraries(${name} PRIVATE testkit testkit_watchdog)
  endif()
  set(locks ${T_LOCK})
  if(T_SCREEN)
    if(NOT T_MACHINE OR T_MACHINE STREQUAL "default")
      message(FATAL_ERROR "${name}: a test that owns its screen names a machine of its own")
    endif()
    list(APPEND locks "machine-${T_MACHINE}")
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    check_machine_use(${name} "${T_MACHINE}" "${T_SCREEN}")
  endif()
  set(props LABELS "${T_LABELS}")
  if(locks)
    list(APPEND props RESOURCE_LOCK "${locks}")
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
  if(T_SCREEN)
    list(APPEND env "WINE_SCREEN=1")
  endif()
  if(T_HANG_SECONDS)
    list(APPEND env "TESTKIT_HANG_SECONDS=${T_HANG_SECONDS}")
  endif()
  if(env AND CMAKE_CROSSCOMPILING_EMULATOR)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      env ${env} ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# A machine either belongs to tests that own its screen, and so to one test at a time, or is
# shared by tests that show no windows: never both, or a shared test's window could cover the
# owner's pixels. Tests of scenarios (add_test) hold their machines through machine_lock.
function(check_machine_use name machine screen)
  if(NOT machine)
    set(machine default)
  endif()
  get_property(owned GLOBAL PROPERTY PROJECT_SCREEN_MACHINES)
  get_property(shared GLOBAL PROPERTY PROJECT_SHARED_MACHINES)
  if(screen)
    if(machine IN_LIST shared)
      message(FATAL_ERROR "${name}: machine ${machine} is shared by tests that do not own its screen")
    endif()
    set_property(GLOBAL APPEND PROPERTY PROJECT_SCREEN_MACHINES ${machine})
  else()
    if(machine IN_LIST owned)
      message(FATAL_ERROR "${name}: machine ${machine} belongs to tests that own its screen")
    endif()
    set_property(GLOBAL APPEND PROPERTY PROJECT_SHARED_MACHINES ${machine})
  endif()
endfunction()

# machine_lock(TEST MACHINE...): a scenario test (add_test) holds these machines alone while it
# runs, as a test that owns its screen does.
function(machine_lock test)
  set(locks "")
  foreach(machine ${ARGN})
    check_machine_use(${test} ${machine} TRUE)
    list(APPEND locks "machine-${machine}")
  endforeach()
  set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK ${locks})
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

# fuzz_project(NAME TARGET...): the folder fuzz/ beside the calling CMakeLists.txt is a clang
# project of libFuzzer targets (fuzz_TARGET, seeds in fuzz/seeds/TARGET), built inside the
# native tree; each target gets a short run on its seeds as a test. Long runs: make fuzz.
function(fuzz_project name)
  if(WIN32)
    return()
  endif()
  find_program(PROJECT_CLANGXX NAMES clang++ clang++-14)
  if(NOT PROJECT_CLANGXX)
    return()
  endif()
  include(ExternalProject)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
  set(byproducts "")
  foreach(target ${ARGN})
    list(APPEND byproducts ${dir}/fuzz_${target})
  endforeach()
  ExternalProject_Add(${name}_fuzzers
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${PROJECT_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${byproducts})
  foreach(target ${ARGN})
    # New inputs go to a scratch corpus in the build tree; the seeds stay as committed.
    add_test(NAME ${name}_fuzz_${target}
      COMMAND sh -c "mkdir -p corpus_${target} && exec '${dir}/fuzz_${target}' -max_total_time=3 -timeout=10 -print_final_stats=1 corpus_${target} '${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${target}'"
      WORKING_DIRECTORY ${dir})
    set_tests_properties(${name}_fuzz_${target} PROPERTIES LABELS fuzz TIMEOUT 60)
  endforeach()
endfunction()
