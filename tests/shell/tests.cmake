# The walk of every screen with texts of 1.2 MB opens some ninety screens and dialogs (every kind
# of dialog the program declares) against the stand-in: in the sanitized build on a busy machine
# some five minutes for both accounts at one window. So each pair of a window (the smallest, with
# the largest text, or a wide one) and a part of the accounts (the sample account's settings, its
# other sections, or the administrator's console with the sign-in screen) is a run of its own,
# each within a couple of minutes (CI's two cores under the sanitizers: up to several): the
# program's own test walks the first pair, and one more test per other pair runs the same program.
get_test_property(screen_walk_test LABELS walk_labels)
get_test_property(screen_walk_test ENVIRONMENT walk_environment)
foreach(walk_part IN ITEMS "smallest:user-other" "smallest:user-settings" "smallest:console" "wide:user-other"
                           "wide:user-settings" "wide:console")
  string(REPLACE ":" ";" walk_pair "${walk_part}")
  list(GET walk_pair 0 walk_window)
  list(GET walk_pair 1 walk_accounts)
  if(walk_part STREQUAL "smallest:user-other")
    set(name screen_walk_test)
  else()
    set(name screen_walk_test_${walk_window}_${walk_accounts})
    add_test(NAME ${name} COMMAND screen_walk_test)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${walk_labels}"
    TIMEOUT 600
    ENVIRONMENT "${walk_environment};VEMTOR_WALK_WINDOW=${walk_window};VEMTOR_WALK_ACCOUNTS=${walk_accounts}")
endforeach()
# Whose account every screen shows after a switch: two walks of every screen per switch, and one
# more leaving each window open across "Return to admin", over three minutes in the sanitized
# build on a busy machine; each switch and the windows left open are a run of their own.
get_test_property(screen_walk_account_test LABELS account_labels)
get_test_property(screen_walk_account_test ENVIRONMENT account_environment)
foreach(account_part IN ITEMS "return-to-admin" "sign-in-as-another-account" "windows-left-open")
  if(account_part STREQUAL "return-to-admin")
    set(name screen_walk_account_test)
  else()
    set(name screen_walk_account_test_${account_part})
    add_test(NAME ${name} COMMAND screen_walk_account_test)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${account_labels}"
    TIMEOUT 600
    ENVIRONMENT "${account_environment};VEMTOR_WALK_PART=${account_part}")
endforeach()
# The fit at the smallest window: per language two walks signed in and one signed out, each
# opening every kind of dialog, some two minutes in the sanitized build on a busy machine, more on
# CI's two cores; each language is a run of its own.
get_test_property(screen_walk_fit_test ENVIRONMENT fit_environment)
get_test_property(screen_walk_fit_test LABELS fit_labels)
foreach(fit_language IN ITEMS "en" "de")
  if(fit_language STREQUAL "en")
    set(name screen_walk_fit_test)
  else()
    set(name screen_walk_fit_test_${fit_language})
    add_test(NAME ${name} COMMAND screen_walk_fit_test)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${fit_labels}"
    TIMEOUT 600
    ENVIRONMENT "${fit_environment};VEMTOR_WALK_LANGUAGE=${fit_language}")
endforeach()
