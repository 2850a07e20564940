# Warnings and sanitizers shared by every target of ours.
function(corvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wcast-align -Woverloaded-virtual
                         -Wimplicit-fallthrough)
  # GCC 12 reports overlapping copies inside std::string's operator+ when it optimises ("text" +
  # std::string(...) + ...) where nothing overlaps (GCC bug 105329); AddressSanitizer checks
  # real overlaps where the tests run.
  target_compile_options(${target} PRIVATE
                         $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
  if(CORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Debug information is most of a build's size (a test program takes about 200 MB with it): keep it
# whole, but compressed, in objects and programs alike.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
# CI (which sets CI=true) opens no debugger: the sanitizers' reports need only the file and line
# of each frame, and line tables alone take a good part less time to compile and link.
if("$ENV{CI}" STREQUAL "true")
  set(CORVANE_DEBUG_INFO lines CACHE STRING "Debug information: full, or lines (line tables only)")
else()
  set(CORVANE_DEBUG_INFO full CACHE STRING "Debug information: full, or lines (line tables only)")
endif()
if(CORVANE_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()

if(CORVANE_SANITIZE)
  add_compile_options(-fsanitize=${CORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${CORVANE_SANITIZE})
endif()

# libstdc++ 12 switches three warnings off around its own string code (#pragma GCC diagnostic in
# <bits/char_traits.h>), because optimised std::string code sets them off where nothing is wrong.
# GCC before 13 forgets such pragmas when the header comes from a precompiled header, so with ours
# they came back in every optimised file that builds strings. Where precompiled headers are used
# in an optimised build, switch off just those three, as the header itself does; the release check
# of scripts/test builds without precompiled headers and keeps them, as errors, for our own code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overflow>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overread>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds>)
endif()
