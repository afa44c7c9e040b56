# What keeps a cold build short (CI compiles everything, with the sanitizers) while a
# one-file change stays quick.

# Unity builds: a library's files are compiled in batches of a few, so that the Qt and QCoro
# headers (and the precompiled header) are read once per batch instead of once per file. The
# batches stay small, so touching one file recompiles only its few neighbours. A file that cannot
# share a batch is marked SKIP_UNITY_BUILD_INCLUSION where its target is defined.
option(VEMTOR_UNITY_BUILD "Compile the libraries' files in small unity batches" ON)
set(VEMTOR_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity batch")
function(vemtor_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${VEMTOR_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${VEMTOR_UNITY_BATCH_SIZE})
  if(VEMTOR_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A batch includes its files, so GCC takes a lambda or anonymous-namespace type in a
    # coroutine's frame for one from a header; in the file itself it is fine.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# lld links about three times faster than gold, and gold several times faster than the default
# linker; that counts with some eighty test programs and benchmarks, which a one-file change
# relinks.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VEMTOR_LINKER_LLD)
check_linker_flag(CXX -fuse-ld=gold VEMTOR_LINKER_GOLD)
if(VEMTOR_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
elseif(VEMTOR_LINKER_GOLD)
  add_link_options(-fuse-ld=gold)
endif()
