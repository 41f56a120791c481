# Embeds the application's own assets and the fonts it draws with.
function(kelvora_add_resources target)
  set(font_map
    "Inter-Regular.otf=/usr/share/fonts/opentype/inter/Inter-Regular.otf"
    "Inter-Medium.otf=/usr/share/fonts/opentype/inter/Inter-Medium.otf"
    "Inter-SemiBold.otf=/usr/share/fonts/opentype/inter/Inter-SemiBold.otf"
    "Inter-Bold.otf=/usr/share/fonts/opentype/inter/Inter-Bold.otf"
    "Roboto-Regular.ttf=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"
    "Roboto-Bold.ttf=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf"
    "Roboto-Italic.ttf=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Italic.ttf"
    "CourierPrime-Regular.otf=/usr/share/fonts/opentype/courier-prime/Courier Prime.otf"
    "CourierPrime-Bold.otf=/usr/share/fonts/opentype/courier-prime/Courier Prime Bold.otf"
    "LiberationSans-Italic.ttf=/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf")
  set(font_files)
  # fontTools from Debian's python3-fonttools (scripts/install-deps), under the system's own Python.
  find_program(KELVORA_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT KELVORA_FONT_PYTHON)
    find_program(KELVORA_FONT_PYTHON python3 REQUIRED)
  endif()
  execute_process(COMMAND "${KELVORA_FONT_PYTHON}" -c "import fontTools.subset"
                  RESULT_VARIABLE no_font_tools OUTPUT_QUIET ERROR_QUIET)
  if(no_font_tools)
    message(FATAL_ERROR "fontTools is missing for ${KELVORA_FONT_PYTHON}: run scripts/install-deps")
  endif()
  set(KELVORA_SCREEN_FONT_RANGES
    "U+0020-007E,U+00A0-017F,U+0370-03FF,U+2000-2BFF,U+FB00-FB06,U+FFFD")
  foreach(entry IN LISTS font_map)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} alias)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${entry}" ${start} -1 path)
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "Font ${path} is missing: run scripts/install-deps")
    endif()
    set(font "${CMAKE_CURRENT_BINARY_DIR}/fonts/${alias}")
    if(alias MATCHES "^Inter-")
      # The screens' faces keep the letters of the Latin scripts (with Greek), punctuation, currency signs,
      # arrows and symbols, with the default shaping features: the faces hold Cyrillic and much more
      # besides, which the program would otherwise read, index and copy at every start. Text outside the
      # kept ranges is drawn from the system's fonts, as text Inter lacks always was.
      add_custom_command(OUTPUT "${font}"
        COMMAND "${KELVORA_FONT_PYTHON}" -m fontTools.subset "${path}" "--unicodes=${KELVORA_SCREEN_FONT_RANGES}"
                "--name-IDs=*" "--name-languages=*" "--output-file=${font}"
        DEPENDS "${path}" VERBATIM)
    else()
      # Copy under a plain name so the resource compiler never sees spaces or absolute paths.
      configure_file("${path}" "${font}" COPYONLY)
    endif()
    list(APPEND font_files "${font}")
  endforeach()
  # Stored uncompressed: the font database reads the faces in place (AppTheme::embeddedFontData). The
  # screens' faces are in the program; the documents' faces in a resource file beside it, opened when a
  # document is first drawn, so that their pages are never part of the program's memory before that.
  set(screen_fonts ${font_files})
  list(FILTER screen_fonts INCLUDE REGEX "/Inter-[^/]*$")
  set(document_fonts ${font_files})
  list(FILTER document_fonts EXCLUDE REGEX "/Inter-[^/]*$")
  qt_add_resources(${target} "kelvora_fonts" PREFIX "/" BASE "${CMAKE_CURRENT_BINARY_DIR}" FILES ${screen_fonts}
    OPTIONS --no-compress)
  set(entries "")
  foreach(font IN LISTS document_fonts)
    get_filename_component(name "${font}" NAME)
    string(APPEND entries "    <file alias=\"fonts/${name}\">${font}</file>\n")
  endforeach()
  set(document_qrc "${CMAKE_CURRENT_BINARY_DIR}/kelvora_document_fonts.qrc")
  file(CONFIGURE OUTPUT "${document_qrc}"
    CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${entries}  </qresource>\n</RCC>\n" @ONLY)
  qt_add_binary_resources(kelvora_document_fonts "${document_qrc}"
    DESTINATION "${KELVORA_MODULE_DIR}/kelvora_document_fonts.rcc" OPTIONS --no-compress)
  add_dependencies(${target} kelvora_document_fonts)

  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/assets/*.png" "${PROJECT_SOURCE_DIR}/src/assets/*.wav")
  if(asset_files)
    qt_add_resources(${target} "kelvora_assets" PREFIX "/" BASE "${PROJECT_SOURCE_DIR}/src" FILES ${asset_files})
  endif()
endfunction()
