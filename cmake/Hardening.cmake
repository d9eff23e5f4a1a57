# Debian's hardening flags, from dpkg-buildflags with every hardening feature on: fortified
# libc calls, the stack protector and relocations made read-only and bound at start
# (relro, bindnow). Its optimisation and debug flags are left to the build type. Not with
# the sanitizers or the fuzzers, which instrument the same calls themselves, and the
# fortified calls only where the build optimises.
option(VARNEL_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
set(VARNEL_HARDENED OFF)
if(VARNEL_HARDENING AND NOT VARNEL_SANITIZE AND NOT VARNEL_FUZZ)
  set(VARNEL_HARDENED ON)
  find_program(VARNEL_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT VARNEL_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags is missing (package dpkg-dev); "
                        "or configure with -DVARNEL_HARDENING=OFF")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${VARNEL_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    if(kind STREQUAL LDFLAGS)
      add_link_options(${flags})
    else()
      foreach(flag ${flags})
        add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
      endforeach()
    endif()
  endforeach()
endif()
