# The walk of every screen opens some sixty screens and dialogs against the stand-in with texts of
# 1.2 MB: about a minute, longer in the sanitized build on a busy machine than the two minutes
# every other program gets (CI's two cores under the sanitizers: up to several minutes).
set_tests_properties(screen_walk_test PROPERTIES TIMEOUT 600)
# The walk's two checks over the same screens: whose account each shows after a switch (four
# walks of every screen) and the fit at the smallest window (four walks in two languages), each
# about a minute, some three in the sanitized build on a busy machine, more on CI's two cores.
set_tests_properties(screen_walk_account_test screen_walk_fit_test PROPERTIES TIMEOUT 600)
