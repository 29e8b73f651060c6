# The CUPS printer targets load libcups when one of them is opened (printer/cups_queue), so
# the host library takes only its headers, and the program does not map libcups and the
# libraries it pulls in on every run. Its development package ships no pkg-config file, so
# the flags come from cups-config.
find_program(CUPS_CONFIG cups-config REQUIRED)
execute_process(COMMAND ${CUPS_CONFIG} --cflags
  OUTPUT_VARIABLE cups_cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CUPS_CONFIG} --libs
  OUTPUT_VARIABLE TARVELIN_CUPS_LIBRARIES OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(cups_cflags UNIX_COMMAND "${cups_cflags}")
separate_arguments(TARVELIN_CUPS_LIBRARIES UNIX_COMMAND "${TARVELIN_CUPS_LIBRARIES}")
target_compile_options(tarvelin_host PUBLIC ${cups_cflags})
target_link_libraries(tarvelin_host PUBLIC ${CMAKE_DL_LIBS})
# The tests' own CUPS scheduler (tests/host/cups_server) talks to libcups directly; the
# top-level list links the test binary with TARVELIN_CUPS_LIBRARIES.
