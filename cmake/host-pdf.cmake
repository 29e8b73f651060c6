# The PDF renderer of the virtual printer draws with cairo and finds its font through
# fontconfig. The host loads both when a target that renders PDFs is opened
# (printer/load_pdf_libraries), so the renderer and the host library take only their headers.
pkg_check_modules(CAIRO_FONTCONFIG REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ft fontconfig)
target_include_directories(tarvelin_pdf PUBLIC ${CAIRO_FONTCONFIG_INCLUDE_DIRS})
target_compile_options(tarvelin_pdf PUBLIC ${CAIRO_FONTCONFIG_CFLAGS_OTHER})
target_link_libraries(tarvelin_host PUBLIC ${CMAKE_DL_LIBS})

# The screen-picture tool draws its PNGs with cairo directly, and so do its tests; the
# top-level list links them with this.
set(TARVELIN_CAIRO_LIBRARIES PkgConfig::CAIRO_FONTCONFIG)
