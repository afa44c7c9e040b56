# Include roots that hold only the named folders (one symbolic link each, made at configure
# time), so that a target sees the headers of exactly the layers it links and the include
# spelling "core/...", "shared/..." stays the same everywhere. An include of a layer above fails
# to build, because no root the target sees holds that layer.
#   vemtor_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
function(vemtor_include_root target scope)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(dir IN LISTS ARGN)
    get_filename_component(name ${dir} NAME)
    if(NOT IS_SYMLINK ${root}/${name})
      file(CREATE_LINK ${dir} ${root}/${name} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
