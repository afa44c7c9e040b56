# The localisation tables: the translators' text files in texts/ become C++ classes in the build
# tree. The generator fails the build when a language lacks a key or has an empty text.
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)

set(l10n_languages de en fr sq sr)
set(l10n_out ${CMAKE_BINARY_DIR}/generated/l10n_root/l10n)
set(l10n_outputs ${l10n_out}/app_localizations.h ${l10n_out}/app_localizations_tables.h
  ${l10n_out}/app_localizations_tables.cpp ${l10n_out}/app_localizations_keys.h)
foreach(code IN LISTS l10n_languages)
  list(APPEND l10n_outputs ${l10n_out}/app_localizations_${code}.cpp)
endforeach()
# Every file in the folder is watched, so a missing file or one of an unlisted language fails too.
file(GLOB l10n_all_texts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/texts/*.txt)

add_custom_command(
  OUTPUT ${l10n_outputs}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/generate_l10n.py
    --texts ${CMAKE_CURRENT_LIST_DIR}/texts
    --template ${CMAKE_CURRENT_LIST_DIR}/app_localizations.h.in
    --out ${l10n_out}
    --languages ${l10n_languages}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/generate_l10n.py ${CMAKE_CURRENT_LIST_DIR}/app_localizations.h.in ${l10n_all_texts}
  COMMENT "Generating the localisation tables"
  VERBATIM)
target_sources(app_l10n PRIVATE ${l10n_outputs})
target_include_directories(app_l10n PUBLIC ${CMAKE_BINARY_DIR}/generated/l10n_root)
