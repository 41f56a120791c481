# Release builds on Linux keep every file's static initialisers (.text.startup.*) and the cold code
# (.text.unlikely.*) each in one stretch of the program (lld's keep-text-section-prefix; functions in
# sections of their own), so that starting touches a few neighbouring pages of code instead of stretches
# spread over the whole 12 MB, each of which the kernel maps in 64 KB around the page asked for: the
# client's own code resident at the first paint is about 1.5 MB instead of 5.7 MB (docs/startup.md).
# Without lld the program is linked as before.
option(KELVORA_STARTUP_ORDER "Release builds: keep the static initialisers together (needs lld)" ON)
set(KELVORA_STARTUP_ORDER_ACTIVE OFF)
if(KELVORA_STARTUP_ORDER AND CMAKE_BUILD_TYPE STREQUAL "Release" AND UNIX AND NOT APPLE
   AND NOT KELVORA_SHARED_LAYERS AND NOT KELVORA_SANITIZE AND NOT KELVORA_FUZZ)
  find_program(KELVORA_LLD ld.lld)
  if(KELVORA_LLD)
    set(KELVORA_STARTUP_ORDER_ACTIVE ON)
    add_compile_options(-ffunction-sections)
  endif()
endif()

# Links `target` with the static initialisers together, when the build does that.
function(kelvora_order_startup target)
  if(KELVORA_STARTUP_ORDER_ACTIVE)
    target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:-z,keep-text-section-prefix")
  endif()
endfunction()
