#include "catalogue/Catalogue.h"
#include "catalogue/ProductState.h"

#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
