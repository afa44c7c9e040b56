# Settings of the build. A development run may override each one with the
# environment variable of the same name (see the README).
set(VEMTOR_API_BASE_URL "https://api.vemtor.app/api" CACHE STRING "REST base URL (path ends in /api)")
set(VEMTOR_WEB_BASE_URL "https://vemtor.app" CACHE STRING "Web app origin used for share links")
set(VEMTOR_REALTIME_SCHEME "wss" CACHE STRING "Realtime socket scheme (wss or ws)")
set(VEMTOR_REALTIME_HOST "" CACHE STRING "Realtime host; empty means the API host")
set(VEMTOR_REALTIME_PORT "443" CACHE STRING "Realtime port")
set(VEMTOR_MAP_SEARCH_HOST "www.google.com" CACHE STRING "Host of the map search a shared location opens")
set(VEMTOR_REALTIME_KEY "tulip-swamp-bead" CACHE STRING "Realtime application key")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
  ${CMAKE_BINARY_DIR}/generated/settings/vemtor_build_settings.h @ONLY)
