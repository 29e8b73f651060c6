# The CUPS printer targets load libcups when one of them is opened (printer/cups_library), so
# the host library takes only its headers, and the program does not map libcups and the
# libraries it pulls in on every run. Its development package ships no pkg-config file, so
# the flags come from cups-config.
find_program(CUPS_CONFIG cups-config REQUIRED)
execute_process(COMMAND ${CUPS_CONFIG} --cflags
  OUTPUT_VARIABLE cups_cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CUPS_CONFIG} --libs
  OUTPUT_VARIABLE tarvelin_cups_libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(cups_cflags UNIX_COMMAND "${cups_cflags}")
separate_arguments(tarvelin_cups_libs UNIX_COMMAND "${tarvelin_cups_libs}")
target_compile_options(tarvelin_host PUBLIC ${cups_cflags})
target_link_libraries(tarvelin_host PUBLIC ${CMAKE_DL_LIBS})

# The tests' own CUPS scheduler (tests/host/cups_server) talks to libcups directly, so the
# test binary links it. The test target is defined after this fragment, hence the deferral.
cmake_language(DEFER CALL target_link_libraries tarvelin_tests PRIVATE ${tarvelin_cups_libs})
