# The walk of every screen opens some sixty screens and dialogs against the stand-in with texts of
# 1.2 MB: about a minute, longer in the sanitized build on a busy machine than the two minutes
# every other program gets.
set_tests_properties(screen_walk_test PROPERTIES TIMEOUT 300)
