// The vector code's own checks, which the SIMD library's headers make in builds with assertions and
// in the sanitizers', report through a function of that library. The program does not link the
// library, so it gives that function itself, in a file of its own, which is linked only where a
// check calls it.
#include <hwy/base.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace hwy {

void Abort(const char* file, int line, const char* format, ...) {
  char message[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "The vector code's check at %s:%d failed: %s\n", file, line, message);
  std::abort();
}

}  // namespace hwy
