# libApp exports only its entry (app/app_exports.map): the program's classes stay inside the
# library, calls between them are bound at link time instead of through the loader, and the
# dynamic symbol table holds one name. Libraries that the code does not use are not recorded as
# needed (--as-needed), and the loader's hash tables are optimised (-O1).
target_link_options(App PRIVATE
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/app/app_exports.map -Wl,--as-needed -Wl,-O1)
set_property(TARGET App APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/app_exports.map)

# The same objects as a library with every symbol visible, for the tests and benchmarks that
# reach inside it.
add_library(App_testing SHARED $<TARGET_OBJECTS:App>)
vemtor_include_root(App_testing PUBLIC ${CMAKE_SOURCE_DIR}/app/vemtor_app.h)
target_link_libraries(App_testing PUBLIC app_shell app_features app_shared app_l10n app_theme app_core)
# The tests load the media modules from beside it, as the program does from beside libApp.
add_dependencies(App_testing vemtor_heif vemtor_pdf vemtor_video)
