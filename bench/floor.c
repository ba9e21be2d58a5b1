/* The floor a run is measured against: the same system work done by the simplest means. For
 * each SOURCE, its bytes are copied with the tool's buffer size to a new file beside the output
 * of the same name in the current folder, and the four new files are renamed over the outputs
 * once all are written.
 * usage: floor SOURCE... */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { buffer_size = 32768, most = 8 };

int main(int argc, char** argv) {
  static char buffer[buffer_size];
  char temp[most][64];
  const char* names[most];
  int count = argc - 1 < most ? argc - 1 : most;
  for (int at = 0; at < count; ++at) {
    const char* base = strrchr(argv[at + 1], '/');
    names[at] = base ? base + 1 : argv[at + 1];
    snprintf(temp[at], sizeof temp[at], ".%s.XXXXXX", names[at]);
    int in = open(argv[at + 1], O_RDONLY);
    int out = mkstemp(temp[at]);
    if (in < 0 || out < 0)
      return 1;
    ssize_t got;
    while ((got = read(in, buffer, sizeof buffer)) > 0) {
      if (write(out, buffer, (size_t)got) != got)
        return 1;
    }
    if (got < 0 || close(in) != 0 || fchmod(out, 0644) != 0 || close(out) != 0)
      return 1;
  }
  for (int at = 0; at < count; ++at) {
    if (rename(temp[at], names[at]) != 0)
      return 1;
  }
  return 0;
}
