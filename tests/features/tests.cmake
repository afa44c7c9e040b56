# The viewer's tests encode their own HEIC samples with libheif, which libApp itself no longer
# links (the HEIF module does).
target_link_libraries(app_file_viewer_test PRIVATE PkgConfig::LIBHEIF)

# The twice-pressed table waits for slow answers row by row, each row pressed every way: its
# program runs as twelve tests at once, each pressing a twelfth of the table; the first also runs
# the checks outside the table. Like the walks' parts (tests/shell/tests.cmake), they start first.
set(changes_once_tables pressedEveryWayActsOnce)
get_test_property(changes_once_test LABELS changes_once_labels)
get_test_property(changes_once_test ENVIRONMENT changes_once_environment)
set_property(TEST changes_once_test APPEND PROPERTY ENVIRONMENT "VEMTOR_TABLE_PART=1/12")
set_tests_properties(changes_once_test PROPERTIES TIMEOUT 300 COST 300)
foreach(part 2 3 4 5 6 7 8 9 10 11 12)
  add_test(NAME changes_once_test_${part} COMMAND changes_once_test ${changes_once_tables})
  set_tests_properties(changes_once_test_${part} PROPERTIES
    LABELS "${changes_once_labels}"
    TIMEOUT 300
    COST 300
    ENVIRONMENT "${changes_once_environment};VEMTOR_TABLE_PART=${part}/12")
endforeach()
