# libApp exports only its entry (app/app_exports.map): the program's classes stay inside the
# library, calls between them are bound at link time instead of through the loader, and the
# dynamic symbol table holds one name. Libraries that the code does not use are not recorded as
# needed (--as-needed), and the loader's hash tables are optimised (-O1).
target_link_options(App PRIVATE
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/app/app_exports.map -Wl,--as-needed -Wl,-O1)
set_property(TARGET App APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/app_exports.map)

