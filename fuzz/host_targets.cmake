# The fuzz targets of the hosts and the virtual board: its configuration reading,
# kalvesta-cli's reading of calls and run files, and the hosts' reader of the records.
kalvesta_fuzz_target(kalvesta_fuzz_sim_config
  sim_config_target.cpp
  ${CMAKE_SOURCE_DIR}/drivers/sim/config.cpp
  ${CMAKE_SOURCE_DIR}/drivers/sim/environment.cpp
  ${CMAKE_SOURCE_DIR}/drivers/sim/replay_config.cpp
)
target_include_directories(kalvesta_fuzz_sim_config PRIVATE ${CMAKE_SOURCE_DIR}/drivers/sim)

kalvesta_fuzz_target(kalvesta_fuzz_cli_calls
  cli_calls_target.cpp
  ${CMAKE_SOURCE_DIR}/hosts/call_line.cpp
  ${CMAKE_SOURCE_DIR}/hosts/export_help.cpp
  ${CMAKE_SOURCE_DIR}/hosts/exports_table.cpp
  ${KALVESTA_CLI_HELP_SOURCE}
)
target_include_directories(kalvesta_fuzz_cli_calls PRIVATE ${CMAKE_SOURCE_DIR}/hosts)

kalvesta_fuzz_target(kalvesta_fuzz_records
  records_target.cpp
  ${CMAKE_SOURCE_DIR}/hosts/records.cpp
)
target_include_directories(kalvesta_fuzz_records PRIVATE ${CMAKE_SOURCE_DIR}/hosts)
