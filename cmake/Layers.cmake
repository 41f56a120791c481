# kelvora_add_layer(<target> <folder>... [EXCLUDE <file>...]): a library (static, or shared with
# KELVORA_SHARED_LAYERS) of every .cpp/.h under the
# given folders of src/ (but the files after EXCLUDE, built elsewhere), checked before it compiles for
# includes that reach a higher layer (and, for the layer of src/features, across a feature boundary). Layers are declared bottom up; a folder's layer is the position of
# its call.
set_property(GLOBAL PROPERTY KELVORA_LAYER_FOLDERS "")
set_property(GLOBAL PROPERTY KELVORA_LAYER_COUNT 0)

function(kelvora_add_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "EXCLUDE")
  get_property(index GLOBAL PROPERTY KELVORA_LAYER_COUNT)
  get_property(known GLOBAL PROPERTY KELVORA_LAYER_FOLDERS)
  set(sources)
  foreach(folder IN LISTS layer_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${folder_sources})
    list(APPEND known "${folder}=${index}")
  endforeach()
  if(layer_EXCLUDE)
    list(REMOVE_ITEM sources ${layer_EXCLUDE})
  endif()
  set_property(GLOBAL PROPERTY KELVORA_LAYER_FOLDERS "${known}")
  math(EXPR next "${index} + 1")
  set_property(GLOBAL PROPERTY KELVORA_LAYER_COUNT ${next})

  add_library(${target} ${KELVORA_LAYER_KIND} ${sources})

  # With Ninja, CMake 3.25 re-runs AUTOMOC only when a header it already knew changes, so a new Q_OBJECT
  # header in an existing build tree never got its moc file. When the list of sources changes (the glob
  # re-runs the configure step), dropping AUTOMOC's timestamp makes it run again.
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(old_list "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old_list)
  endif()
  if(NOT old_list STREQUAL "${sources}")
    file(WRITE "${list_file}" "${sources}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()

  # The include check: runs again whenever one of the layer's files changes. The layer holding the
  # features also has their boundaries checked against cmake/FeatureDeps.cmake (cmake/CheckFeatures.cmake).
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_layers.stamp")
  string(REPLACE ";" "," known_folders "${known}")
  set(feature_check "")
  set(feature_inputs "")
  if("features" IN_LIST layer_UNPARSED_ARGUMENTS)
    set(feature_check COMMAND ${CMAKE_COMMAND} "-DDEPS_FILE=${PROJECT_SOURCE_DIR}/cmake/FeatureDeps.cmake"
      "-DSOURCE_LIST=${list_file}" "-DSOURCE_ROOT=${CMAKE_CURRENT_SOURCE_DIR}" "-DSTAMP=${stamp}"
      -P "${PROJECT_SOURCE_DIR}/cmake/CheckFeatures.cmake")
    set(feature_inputs "${PROJECT_SOURCE_DIR}/cmake/FeatureDeps.cmake" "${PROJECT_SOURCE_DIR}/cmake/CheckFeatures.cmake")
  endif()
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} "-DLAYER=${index}" "-DFOLDERS=${known_folders}" "-DSOURCE_LIST=${list_file}"
            "-DSOURCE_ROOT=${CMAKE_CURRENT_SOURCE_DIR}" "-DSTAMP=${stamp}"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
    ${feature_check}
    DEPENDS ${sources} "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake" ${feature_inputs}
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_layer_check)
endfunction()
