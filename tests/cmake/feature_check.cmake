# The feature boundary check (cmake/CheckFeatures.cmake) run over small source trees, each with its own
# list of which feature may include which: what it must let through, and what it must refuse, named.
# Run by CTest: cmake -DCHECKER=<CheckFeatures.cmake> -DWORK=<scratch folder> -P feature_check.cmake

set(failures "")

# run_case(<name> <deps list text> <expected: "ok" or a list of texts the refusal must hold> <file> <text>...)
function(run_case name deps expected)
  set(root "${WORK}/${name}")
  file(REMOVE_RECURSE "${root}")
  set(sources "")
  set(files ${ARGN})
  while(files)
    list(POP_FRONT files path text)
    string(REPLACE "'" "\"" text "${text}")
    file(WRITE "${root}/src/${path}" "${text}\n")
    list(APPEND sources "${root}/src/${path}")
  endwhile()
  file(WRITE "${root}/cmake/FeatureDeps.cmake" "${deps}")
  file(WRITE "${root}/sources.txt" "${sources}")
  file(TOUCH "${root}/stamp") # as the layer check, run first, leaves it
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DDEPS_FILE=${root}/cmake/FeatureDeps.cmake" "-DSOURCE_LIST=${root}/sources.txt"
            "-DSOURCE_ROOT=${root}/src" "-DSTAMP=${root}/stamp" -P "${CHECKER}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0 OR NOT EXISTS "${root}/stamp")
      string(APPEND failures "${name}: refused a sound tree:\n${out}\n")
    endif()
  else()
    if(result EQUAL 0 OR EXISTS "${root}/stamp")
      string(APPEND failures "${name}: let through what it must refuse\n")
    endif()
    foreach(text IN LISTS expected)
      string(FIND "${flat}" "${text}" at)
      if(at EQUAL -1)
        string(APPEND failures "${name}: the refusal does not say \"${text}\":\n${out}\n")
      endif()
    endforeach()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(two_features "kelvora_feature(billing stock)\nkelvora_feature(stock)\nkelvora_user_questions(widgets/save_file_dialog.h)\n")

# A feature includes itself, a feature on its line, the shared folders and core's own widgets; its screens
# and widgets may include any view, its services the questions to the user the list names.
run_case(allowed "${two_features}" ok
  features/billing/screens/till.cpp "#include 'features/billing/models/cart.h'\n#include 'features/stock/screens/shelf.h'\n#include 'widgets/page_window.h'\n#include 'screens/shell/main.h'"
  features/billing/models/cart.h "#include 'features/stock/models/batch.h'\n#include 'models/customer.h'\n#include <QString>"
  features/billing/logic/totals.cpp "#include 'core/widgets/app_notification.h'\n#include 'services/api_client.h'"
  features/billing/services/export.h "#include 'widgets/save_file_dialog.h'"
  features/stock/models/batch.h "#include 'core/json_readers.h'"
  widgets/page_window.h "#include 'core/theme/app_colors.h'")

# An include the list does not allow, named with its file and the line of the feature that made it.
run_case(upward "${two_features}"
  "src/features/stock/screens/shelf.cpp: # include \"features/billing/screens/till.h\";stock may include no other feature"
  features/billing/screens/till.h "#pragma once"
  features/stock/screens/shelf.cpp "#include 'features/stock/models/batch.h'\n  #  include \"features/billing/screens/till.h\"")

run_case(unlisted_neighbour "kelvora_feature(billing stock)\nkelvora_feature(stock)\nkelvora_feature(audit)\n"
  "src/features/billing/providers/cart.cpp: #include \"features/audit/models/entry.h\";billing may include stock"
  features/billing/providers/cart.cpp "#include 'features/stock/models/batch.h'\n#include 'features/audit/models/entry.h'"
  features/stock/models/batch.h ""
  features/audit/models/entry.h "")

# Views reached from a feature's models, services, providers or logic: its own, another feature's, the
# shared widgets and the screens.
run_case(views_below "${two_features}"
  "src/features/billing/services/printing.cpp: #include \"widgets/progress_dialog.h\";src/features/billing/services/export.h: #include \"widgets/file_picker.h\";src/features/billing/providers/cart.h: #include \"features/billing/widgets/line_card.h\";src/features/billing/logic/rules.cpp: #include \"features/stock/screens/shelf.h\";src/features/stock/models/batch.h: #include \"screens/shell/main.h\";include no widgets or screens"
  features/billing/services/printing.cpp "#include 'widgets/progress_dialog.h'"
  features/billing/services/export.h "#include 'widgets/file_picker.h'"
  features/billing/providers/cart.h "#include 'features/billing/widgets/line_card.h'"
  features/billing/logic/rules.cpp "#include 'features/stock/screens/shelf.h'"
  features/stock/models/batch.h "#include 'screens/shell/main.h'")

# The shared widgets include no feature.
run_case(shared_widget "${two_features}"
  "src/widgets/picker.cpp: #include \"features/stock/models/batch.h\";includes none"
  widgets/picker.cpp "#include 'features/stock/models/batch.h'"
  features/stock/models/batch.h "")

# The list itself: a cycle (found also when the first feature listed only leads into it), a feature folder
# without a line, a name that is no feature folder.
run_case(cycle "kelvora_feature(reports billing)\nkelvora_feature(billing stock)\nkelvora_feature(stock returns)\nkelvora_feature(returns billing)\n"
  "has a cycle: billing -> stock -> returns -> billing"
  features/reports/models/a.h "" features/billing/models/a.h "" features/stock/models/a.h "" features/returns/models/a.h "")

run_case(self_cycle "kelvora_feature(billing billing)\n" "has a cycle: billing -> billing"
  features/billing/models/a.h "")

run_case(list_and_folders "kelvora_feature(billing stock ghost)\nkelvora_feature(stock)\n"
  "src/features/audit has no line in cmake/FeatureDeps.cmake;ghost (on the line of billing) is no folder of src/features"
  features/billing/models/a.h "" features/stock/models/a.h "" features/audit/models/a.h "")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "The feature boundary check refused and let through what it should")
