# The media modules: what only some screens use, in libraries of their own beside libApp, which
# loads them the first time a screen needs one (app/shared/media_modules.h). Each is a plugin
# module with one exported entry; none of them links libApp.
#   libvemtor_heif.so   HEIC/HEIF photos through libheif and its codecs
#   libvemtor_pdf.so    PDF first pages and the viewer's pages through Qt Pdf
#   libvemtor_video.so  video through Qt Multimedia and the local header relay
# Global, as the tests that encode their own HEIC samples link libheif too.
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)

set(vemtor_modules_dir ${CMAKE_SOURCE_DIR}/app/modules)
function(vemtor_media_module target)
  file(GLOB sources CONFIGURE_DEPENDS ${vemtor_modules_dir}/${target}/*.cpp ${vemtor_modules_dir}/${target}/*.h)
  add_library(vemtor_${target} MODULE ${sources} ${CMAKE_SOURCE_DIR}/app/shared/media_modules.h)
  # The interfaces only: shared/media_modules.h.
  vemtor_include_root(vemtor_${target} PRIVATE ${CMAKE_SOURCE_DIR}/app/shared)
  target_link_libraries(vemtor_${target} PRIVATE ${ARGN})
  set_target_properties(vemtor_${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  vemtor_target_defaults(vemtor_${target})
  # Built with the library that loads them, so every build, test and run has them.
  add_dependencies(App vemtor_${target})
  install(TARGETS vemtor_${target} LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

include(GNUInstallDirs)
vemtor_media_module(heif Qt6::Gui PkgConfig::LIBHEIF)
vemtor_media_module(pdf Qt6::Widgets Qt6::Pdf Qt6::PdfWidgets)
vemtor_media_module(video Qt6::Widgets Qt6::Network Qt6::Multimedia)
