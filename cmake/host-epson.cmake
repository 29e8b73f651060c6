# The PDF renderer of the virtual printer draws with cairo and finds its font through
# fontconfig.
pkg_check_modules(EPSON_PDF REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ft fontconfig)
target_link_libraries(tarvelin_host PUBLIC PkgConfig::EPSON_PDF)
