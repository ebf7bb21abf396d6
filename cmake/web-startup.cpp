// emscripten 3.1.6 starts a program with a umask of 0777, so each file it creates is
// unreadable even to itself; a POSIX system starts one at 022.
#include <sys/stat.h>

namespace {
const bool kUmaskSet = (umask(022), true);
}  // namespace
