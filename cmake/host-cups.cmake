# The CUPS printer target links libcups. Its development package ships no pkg-config file,
# so the flags come from cups-config.
find_program(CUPS_CONFIG cups-config REQUIRED)
execute_process(COMMAND ${CUPS_CONFIG} --cflags
  OUTPUT_VARIABLE cups_cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CUPS_CONFIG} --libs
  OUTPUT_VARIABLE cups_libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(cups_cflags UNIX_COMMAND "${cups_cflags}")
separate_arguments(cups_libs UNIX_COMMAND "${cups_libs}")
target_compile_options(tarvelin_host PUBLIC ${cups_cflags})
target_link_libraries(tarvelin_host PUBLIC ${cups_libs})
