# The viewer's tests encode their own HEIC samples with libheif, which libApp itself no longer
# links (the HEIF module does).
target_link_libraries(app_file_viewer_test PRIVATE PkgConfig::LIBHEIF)
