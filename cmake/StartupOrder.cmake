# Release builds on Linux lay the client's functions that run before its first painted window side by
# side: every function is compiled in a section of its own, and lld places those named in
# cmake/startup_functions.txt (one symbol a line, written by scripts/startup-order) at the start of the
# program's code. Starting then reads a few neighbouring pages of code instead of touching stretches
# spread over the whole program, each of which the kernel maps in 64 KB around the page asked for: about
# 2 MB less memory at the first paint. A name the list holds that no longer exists is passed over; without
# lld the program is linked as before.
# The compiler puts every file's static initialisers in .text.startup.* and cold paths in .text.unlikely.*;
# lld keeps each kind in one stretch of its own (keep-text-section-prefix), so a file added after the list
# was written still has its initialiser beside the others. Spread over the program, the ~300 initialisers
# made nearly all of its 12 MB of code resident before main.
option(KELVORA_STARTUP_ORDER "Release builds: place the start-up functions together (needs lld)" ON)
set(KELVORA_STARTUP_ORDER_ACTIVE OFF)
if(KELVORA_STARTUP_ORDER AND CMAKE_BUILD_TYPE STREQUAL "Release" AND UNIX AND NOT APPLE
   AND NOT KELVORA_SHARED_LAYERS AND NOT KELVORA_SANITIZE AND NOT KELVORA_FUZZ)
  find_program(KELVORA_LLD ld.lld)
  if(KELVORA_LLD)
    set(KELVORA_STARTUP_ORDER_ACTIVE ON)
    add_compile_options(-ffunction-sections)
  endif()
endif()

# Links `target` with the start-up functions first, when the build does that.
function(kelvora_order_startup target)
  set(list "${PROJECT_SOURCE_DIR}/cmake/startup_functions.txt")
  if(KELVORA_STARTUP_ORDER_ACTIVE AND EXISTS "${list}")
    target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:-z,keep-text-section-prefix"
                        "LINKER:--symbol-ordering-file=${list}" "LINKER:--no-warn-symbol-ordering")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${list}")
  endif()
endfunction()
