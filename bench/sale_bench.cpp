#include "bench_shop.h"
namespace vildo::bench {
void registerSaleBenchmarks() {}
}
