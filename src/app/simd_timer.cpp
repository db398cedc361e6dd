// Highway's shared library measures its timer while it is loaded, for its benchmarking tools,
// whether or not anything ever times with it: a few milliseconds of every start, which is most of
// what the program's own start costs. Nothing in the program times with that timer, so the program
// answers the library's question itself, and the library, which asks through its table of imports
// as any caller does, never runs the measurement.
//
// Only a shared library on an ELF system asks so; where Highway is linked in, this is left out.
#if defined(__ELF__)
#include <hwy/nanobenchmark.h>

namespace hwy::platform {

// Any value will do, as nothing reads it.
uint64_t TimerResolution() { return 1; }

}  // namespace hwy::platform
#endif
