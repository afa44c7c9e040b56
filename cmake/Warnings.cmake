# Common compile options for every target of ours.
function(vemtor_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter
    # Change sets are written with designated initialisers that name only what changes.
    -Wno-missing-field-initializers)
  target_compile_definitions(${target} PRIVATE QT_USE_QSTRINGBUILDER)
endfunction()
