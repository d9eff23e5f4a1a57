# Shared build helpers: warnings, sanitizers, tests.
include(GoogleTest)

set(VARNEL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)

option(VARNEL_WERROR "Treat compiler warnings as errors (CI)" OFF)

function(varnel_target target)
  target_compile_options(${target} PRIVATE ${VARNEL_WARNINGS})
  if(VARNEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS)
  if(VARNEL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# varnel_library(room SOURCES ... LIBS ...): one static library a room, varnel_<room>. Its
# include path is a folder of the build that holds only a link named <room> to the room's
# folder: "room/header.h" reaches the room's own headers, and another room's only through
# linking that room.
function(varnel_library room)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(name varnel_${room})
  add_library(${name} STATIC ${ARG_SOURCES})
  set(stage ${PROJECT_BINARY_DIR}/rooms/${room})
  file(MAKE_DIRECTORY ${stage})
  if(NOT EXISTS ${stage}/${room})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${stage}/${room} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${stage})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  varnel_target(${name})
endfunction()

# The rooms stand in layers: a room links exactly the rooms its files include, and only rooms
# set up before it. An include of a room not linked, a link no file needs, or a link upward
# (to a room added later) stops the configuration, and with it the build. A reader room (one
# set up with READER) is linked only by rooms set up with LINKS_READERS: the registry, which
# builds every reader, and the simulators; everything else goes through the registry's table.
function(varnel_check_room_includes room files libs links_readers)
  set(included)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^#include \"[a-z0-9_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([a-z0-9_]+)/.*" "\\1" other "${line}")
      if(NOT other STREQUAL room)
        list(APPEND included varnel_${other})
        if(NOT DEFINED first_${other})
          file(RELATIVE_PATH first_${other} ${PROJECT_SOURCE_DIR} ${file})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES included)
  set(linked)
  foreach(lib ${libs})
    if(lib MATCHES "^varnel_")
      list(APPEND linked ${lib})
    endif()
  endforeach()
  set(problems)
  get_property(reader_rooms GLOBAL PROPERTY VARNEL_READER_ROOMS)
  foreach(lib ${linked})
    if(lib IN_LIST reader_rooms AND NOT links_readers)
      list(APPEND problems
           "${room} links ${lib}, a reader room: only the registry builds readers (LINKS_READERS)")
    endif()
  endforeach()
  foreach(lib ${included})
    if(NOT lib IN_LIST linked)
      string(REGEX REPLACE "^varnel_" "" other ${lib})
      list(APPEND problems "${first_${other}} includes room ${other}, which ${room} does not link")
    endif()
  endforeach()
  foreach(lib ${linked})
    if(NOT lib IN_LIST included)
      list(APPEND problems "${room} links ${lib}, which none of its files includes")
    elseif(NOT TARGET ${lib})
      list(APPEND problems "${room} links ${lib}, a room set up after it (an upward include)")
    endif()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The rooms' plan is broken:\n  ${text}")
  endif()
endfunction()

# varnel_test(name SOURCES ... LIBS ...): a GoogleTest executable run by CTest.
function(varnel_test name)
  if(NOT VARNEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
      VARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VARNEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The simulated reader libraries, for tests that load them through the real loader.
  foreach(sim_lib IN ITEMS varnel_sim_omrapi varnel_sim_omrapi_partial)
    string(TOUPPER ${sim_lib} sim_define)
    target_compile_definitions(${name} PRIVATE
        $<$<TARGET_EXISTS:${sim_lib}>:${sim_define}="$<TARGET_FILE:${sim_lib}>">)
  endforeach()
  varnel_target(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# varnel_room(name [READER] [LINKS_READERS] LIBS ...): the room's library from every .cpp file
# of its folder, and one test executable per tests/<room>_*_test.cpp file, linked with the
# room's library. READER marks a reader room; LINKS_READERS lets a room link reader rooms.
# Sub-folders that hold a CMakeLists.txt (programs, shared libraries) are added as well.
function(varnel_room room)
  cmake_parse_arguments(ARG "READER;LINKS_READERS" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  varnel_check_room_includes(${room} "${sources};${headers}" "${ARG_LIBS}" "${ARG_LINKS_READERS}")
  if(ARG_READER)
    set_property(GLOBAL APPEND PROPERTY VARNEL_READER_ROOMS varnel_${room})
  endif()
  varnel_library(${room} SOURCES ${sources} LIBS ${ARG_LIBS})
  file(GLOB tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${room}_*_test.cpp
                                    ${PROJECT_SOURCE_DIR}/tests/${room}_test.cpp)
  foreach(test ${tests})
    get_filename_component(test_name ${test} NAME_WE)
    varnel_test(${test_name} SOURCES ${test} LIBS varnel_${room} ${ARG_TEST_LIBS})
  endforeach()
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
