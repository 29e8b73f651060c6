# The PDF renderer of the virtual printer draws with cairo and finds its font through
# fontconfig. Both are loaded when a target that renders PDFs is opened (pdf/cairo_library,
# pdf/fontconfig_library), so the host library takes only their headers.
pkg_check_modules(EPSON_PDF REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ft fontconfig)
target_include_directories(tarvelin_host PUBLIC ${EPSON_PDF_INCLUDE_DIRS})
target_compile_options(tarvelin_host PUBLIC ${EPSON_PDF_CFLAGS_OTHER})
target_link_libraries(tarvelin_host PUBLIC ${CMAKE_DL_LIBS})

# The screen-picture tool draws its PNGs with cairo directly, and so do its tests; they link
# the libraries. Their targets are defined after this fragment, hence the deferral.
cmake_language(DEFER CALL target_link_libraries tarvelin_screen_picture_lib PUBLIC
  PkgConfig::EPSON_PDF)
