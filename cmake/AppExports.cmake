# libApp exports only its entry (app/app_exports.map): the program's classes stay inside the
# library, calls between them are bound at link time instead of through the loader, and the
# dynamic symbol table holds one name. Libraries that the code does not use are not recorded as
# needed (--as-needed), and the loader's hash tables are optimised (-O1).
target_link_options(App PRIVATE
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/app/app_exports.map -Wl,--as-needed -Wl,-O1)
set_property(TARGET App APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/app_exports.map)


# The compiler puts the static initialisers in ".text.startup" and cold paths in
# ".text.unlikely"; kept as their own groups, the start runs through a few pages of code instead
# of faulting in one page (and its neighbours) per initialiser scattered over the library.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,keep-text-section-prefix" VEMTOR_LINKER_KEEPS_TEXT_PREFIX)
if(VEMTOR_LINKER_KEEPS_TEXT_PREFIX)
  target_link_options(App PRIVATE -Wl,-z,keep-text-section-prefix)
endif()
