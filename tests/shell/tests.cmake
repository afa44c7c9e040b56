# Runs the test program `test` as several tests at once, one a part: a part is
# "<suffix>:<VAR>=<value>[,<VAR>=<value>...]", the variables that tell the program which part it
# runs. The first part keeps the program's own test, the others are "<test>_<suffix>"; each has
# the program's labels and environment, and `timeout`. The parts are among the suite's longest
# runs: they start first (their cost), so that none is left running alone at the end of a
# parallel run; once ctest has timed a run, its own record orders them.
function(vemtor_test_in_parts test timeout)
  get_test_property(${test} LABELS labels)
  get_test_property(${test} ENVIRONMENT environment)
  set(name ${test})
  foreach(part IN LISTS ARGN)
    string(REGEX REPLACE ":.*" "" suffix "${part}")
    string(REGEX REPLACE "^[^:]*:" "" assignments "${part}")
    string(REPLACE "," ";" assignments "${assignments}")
    if(NOT part STREQUAL ARGV2)
      set(name ${test}_${suffix})
      add_test(NAME ${name} COMMAND ${test})
    endif()
    set_tests_properties(${name} PROPERTIES
      LABELS "${labels}"
      TIMEOUT ${timeout}
      COST ${timeout}
      ENVIRONMENT "${environment};${assignments}")
  endforeach()
endfunction()

# The walk of every screen with texts of 1.2 MB opens some ninety screens and dialogs (every kind
# of dialog the program declares) against the stand-in: in the sanitized build on CI's two cores
# some five minutes for both accounts at one window. So each pair of a window (the smallest, with
# the largest text, or a wide one) and an account (the sample account's rail, or the
# administrator's console with the sign-in screen) is a run of its own, each within a few
# minutes. The account's settings and its other sections share one start of the program, which
# with the long texts takes over half a minute in the sanitized build.
set(walk_parts)
foreach(window IN ITEMS smallest wide)
  foreach(accounts IN ITEMS user console)
    list(APPEND walk_parts "${window}_${accounts}:VEMTOR_WALK_WINDOW=${window},VEMTOR_WALK_ACCOUNTS=${accounts}")
  endforeach()
endforeach()
vemtor_test_in_parts(screen_walk_test 600 ${walk_parts})
# Whose account every screen shows after a switch: two walks of every screen per switch, and one
# more leaving each window open across "Return to admin", some five minutes in the sanitized
# build on two cores; each switch and the windows left open are a run of their own.
vemtor_test_in_parts(screen_walk_account_test 600 "return-to-admin:VEMTOR_WALK_PART=return-to-admin"
  "sign-in-as-another-account:VEMTOR_WALK_PART=sign-in-as-another-account"
  "windows-left-open:VEMTOR_WALK_PART=windows-left-open")
# The fit at the smallest window: per language two walks signed in and one signed out, each
# opening every kind of dialog, about a minute in the sanitized build on two cores; each language
# is a run of its own.
vemtor_test_in_parts(screen_walk_fit_test 600 "en:VEMTOR_WALK_LANGUAGE=en" "de:VEMTOR_WALK_LANGUAGE=de")
# The round trip of every form that edits a stored record, saved once per kind of edit with the
# stored values of one class: each class with each account (the sample account's My posts and
# profile, the administrator's console) is a run of its own, from some fifteen seconds (the
# account's, short texts) to some forty-five (the console's, 400,000 characters) in the release
# build, each one start of the program.
set(round_trip_parts)
foreach(class IN ITEMS 1500 12000 400000 spaces)
  foreach(account IN ITEMS user console)
    list(APPEND round_trip_parts
      "${class}_${account}:VEMTOR_ROUND_TRIP_CLASS=${class},VEMTOR_ROUND_TRIP_ACCOUNT=${account}")
  endforeach()
endforeach()
vemtor_test_in_parts(round_trip_walk_test 600 ${round_trip_parts})
# A change sent while the server holds its answer, its view closed or left and opened again and
# pressed again: every kind of dialog and every form that sends a change. The sample account's
# settings, its conversations (whose walk looks for an own message to act on), its other sections
# and the console are runs of their own, each some 30 to 60 seconds alone, so that none comes near
# two minutes in the sanitized build on two cores.
vemtor_test_in_parts(travelling_change_walk_test 300 "user-settings:VEMTOR_WALK_ACCOUNTS=user-settings"
  "user-chats:VEMTOR_WALK_ACCOUNTS=user-chats" "user-other:VEMTOR_WALK_ACCOUNTS=user-other"
  "console:VEMTOR_WALK_ACCOUNTS=console")
# Every kind of dialog opened from the keyboard and closed by Escape or by Cancel: each part of an
# account (the sample account's settings, its board and chats, its other sections, or the console
# with the sign-in screen) and each way of closing is a run of its own, each some 15 to 25 s in a
# build without the sanitizers, well within two minutes with them on two cores.
set(dialog_keyboard_parts)
foreach(accounts IN ITEMS user-settings user-board user-others console)
  foreach(way IN ITEMS escape cancel)
    list(APPEND dialog_keyboard_parts "${accounts}_${way}:VEMTOR_WALK_ACCOUNTS=${accounts},VEMTOR_WALK_WAY=${way}")
  endforeach()
endforeach()
vemtor_test_in_parts(dialog_keyboard_walk_test 300 ${dialog_keyboard_parts})
