# Which feature (a folder of src/features) may include which. A feature includes only itself, the
# features named on its line, and the shared folders (core, config, models, services, providers,
# widgets); the build refuses any other include from one feature into another (cmake/CheckFeatures.cmake),
# and refuses this list if it has a cycle.
#
# A new feature gets a line here. When a feature needs another one, name it on its line only if that one
# does not already reach it; otherwise move what both need down a layer (a record to src/models, a server
# call to src/services, a shared view to src/widgets) or hand the page it opens down as an entry point
# (src/widgets/entry_points.h, set in src/app/app_wiring.cpp). docs/code-map.md draws this graph.
#
#            feature             the features it may include
kelvora_feature(accounting)
kelvora_feature(audit)
kelvora_feature(billing            inventory premium_pos_search settings sync)
kelvora_feature(bulk_import        sync)
kelvora_feature(catalog            purchase)
kelvora_feature(challans           invoices purchase settings suppliers sync)
kelvora_feature(customers          premium_ledgers)
kelvora_feature(dashboard          inventory settings)
kelvora_feature(devices            updates)
kelvora_feature(gst_compliance)
kelvora_feature(hms                settings)
kelvora_feature(inventory          master_data purchase sync)
kelvora_feature(invoices           billing gst_compliance settings sync)
kelvora_feature(keyboard_module)
kelvora_feature(master_data        premium_ledgers)
kelvora_feature(notifications)
kelvora_feature(premium_ledgers)
kelvora_feature(premium_pos_search)
kelvora_feature(prescriptions)
kelvora_feature(price_history      invoices purchase suppliers)
kelvora_feature(purchase           premium_pos_search sync)
kelvora_feature(reports)
kelvora_feature(returns            invoices settings)
kelvora_feature(settings           bulk_import devices gst_compliance master_data)
kelvora_feature(suppliers          premium_ledgers)
kelvora_feature(sync)
kelvora_feature(updates)

# Questions to the user that a feature's providers and services still ask themselves (the bulk import's
# template and file, the reports' downloads): a dialog behind an interface that tests answer. They are the
# only views a feature's models, services, providers and logic may include; a new one belongs in the
# screen that asks, handed down as a function.
kelvora_user_questions(widgets/save_file_dialog.h widgets/file_picker.h)
