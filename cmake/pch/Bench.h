// Google Benchmark over the widget headers, for the benchmark program.
#pragma once
#include "QtWidgets.h"
#include <benchmark/benchmark.h>
