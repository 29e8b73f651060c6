# The default paper of rendered pages is the system's, as libpaper reads it
# (printer/system_paper).
find_library(TARVELIN_PAPER_LIBRARY paper REQUIRED)
target_link_libraries(tarvelin_host PUBLIC ${TARVELIN_PAPER_LIBRARY})
