# cmake -DSOURCE=... -DBINARY=... -DGENERATOR=... -DBUILD_TYPE=... -DCXX=... [-DLAUNCHER=...]
#       -DWERROR=... -P build_and_run.cmake
# Configures and builds the outside project, then runs its program; any failure fails the test.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}"
          "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DCMAKE_CXX_COMPILER=${CXX}"
          "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}" "-DTRIFORM_WERROR=${WERROR}"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${BINARY}/outside" COMMAND_ERROR_IS_FATAL ANY)
