#include "run/run.h"

#ifdef __MINGW32__
// Let the C runtime expand wildcards in the arguments, as the MS-DOS start-up code did, so
// that `vornak *.txt` takes the first match.
int _dowildcard = -1;  // NOLINT(bugprone-reserved-identifier)
#endif

int main(int argc, char** argv) {
  return vornak::run(argc, argv);
}
