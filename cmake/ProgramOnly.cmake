# Initial cache for building the program alone (scripts/run.sh): neither the tests nor the
# benchmarks, so the configure asks for nothing that only they need.
set(KORVELA_TESTS OFF CACHE BOOL "Build the tests")
set(KORVELA_BENCH OFF CACHE BOOL "Build the benchmarks")
