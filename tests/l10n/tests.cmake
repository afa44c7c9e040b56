# The generator of the localisation tables is a Python program; its own checks run as a test.
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)
add_test(NAME l10n_generator_test
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/generator_test.py
    ${CMAKE_SOURCE_DIR}/app/l10n)
set_tests_properties(l10n_generator_test PROPERTIES LABELS "l10n" TIMEOUT 60)
