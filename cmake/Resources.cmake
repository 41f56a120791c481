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
  foreach(entry IN LISTS font_map)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} alias)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${entry}" ${start} -1 path)
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "Font ${path} is missing: run scripts/install-deps")
    endif()
    # Copy under a plain name so the resource compiler never sees spaces or absolute paths.
    configure_file("${path}" "${CMAKE_CURRENT_BINARY_DIR}/fonts/${alias}" COPYONLY)
    list(APPEND font_files "${CMAKE_CURRENT_BINARY_DIR}/fonts/${alias}")
  endforeach()
  # Stored uncompressed: the font database reads the faces in place (AppTheme::embeddedFontData).
  qt_add_resources(${target} "kelvora_fonts" PREFIX "/" BASE "${CMAKE_CURRENT_BINARY_DIR}" FILES ${font_files}
    OPTIONS --no-compress)

  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/assets/*.png" "${PROJECT_SOURCE_DIR}/src/assets/*.wav"
    "${PROJECT_SOURCE_DIR}/src/assets/*.svg")
  if(asset_files)
    qt_add_resources(${target} "kelvora_assets" PREFIX "/" BASE "${PROJECT_SOURCE_DIR}/src" FILES ${asset_files})
  endif()
endfunction()
