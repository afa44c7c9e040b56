# The stand-in realtime server against pusher-js under Node (label realtime-peer). The npm
# packages come from scripts/setup (npm ci with the lock file); the test is skipped only
# where Node itself is missing.
add_executable(realtime_peer ${CMAKE_CURRENT_LIST_DIR}/realtime_peer.cpp)
target_link_libraries(realtime_peer PRIVATE vemtor_standin)
vemtor_target_defaults(realtime_peer)
add_test(NAME realtime_peer COMMAND realtime_peer ${CMAKE_CURRENT_LIST_DIR}/peer.js)
set_tests_properties(realtime_peer PROPERTIES LABELS realtime-peer SKIP_RETURN_CODE 77 TIMEOUT 60)
