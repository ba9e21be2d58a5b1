/* The floor a run is measured against: the system work of a run and nothing else, done by the
 * simplest means. The bytes of the four outputs are taken from SOURCE files mapped into memory
 * (faulted in by the mapping, where a run makes them from its list), so that no read() counts
 * that a run never makes. Then, as the tool does on Linux for an output that is a plain file:
 * for each output of the same name in the current folder, a new file ".NAME.XXXXXX" beside it,
 * created 0600 and given the old file's mode; the bytes in writes of 32 KiB, one file after
 * another; the close checked, since a full disk may only tell there. Once all are written, each
 * new file exchanged with the old (renameat2 RENAME_EXCHANGE), and once all four are in place,
 * each old file removed, and the folder flushed. Each new file's bytes go to the disk before
 * any name changes: writeback started once a file is written, then waited for before the first
 * exchange, as the tool does. Where the file system has no exchange, the old file keeps a second name
 * while the new one is renamed over it, as the tool falls back to.
 * With -c, the sources are not read but only measured: each write takes the first bytes of one
 * buffer, which stays in the processor's cache as the tool's buffers do, so that no mapping and
 * no pass over 10 MB of memory counts either. The new files then hold other bytes than a run's,
 * of the same sizes; -l LIST reads LIST to its end first, in 32 KiB reads, as the tool reads its
 * list; -b BYTES gives the writes' size, and -t writes the files in turn, each write to the
 * file that has the least of its bytes written, as a run fills its buffers.
 * usage: floor [-c [-l LIST] [-b BYTES] [-t]] SOURCE...
 * Linux only (renameat2, MAP_POPULATE). */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { list_buffer_size = 32768, largest_write = 1 << 20, most = 8 };

static size_t buffer_size = 32768;

struct output {
  const char* name;
  const char* bytes;
  size_t size;
  char new_name[300];
  char aside_name[310];
  int exchanged;
};

static struct output outputs[most];

/* The tool's names: ".NAME." and six letters or digits from the clock, the process and a count,
 * made again where another file has the name. */
static int make_new_file(struct output* out, mode_t mode) {
  static unsigned long counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long mix = (unsigned long)now.tv_nsec ^ ((unsigned long)getpid() << 16) ^ (++counter * 2654435761UL);
    char tail[7];
    for (int digit = 0; digit < 6; ++digit, mix /= 36)
      tail[digit] = "0123456789abcdefghijklmnopqrstuvwxyz"[mix % 36];
    tail[6] = '\0';
    snprintf(out->new_name, sizeof out->new_name, ".%s.%s", out->name, tail);
    int made = openat(AT_FDCWD, out->new_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made >= 0 || errno != EEXIST) {
      if (made >= 0 && fchmod(made, mode & 07777) != 0)
        return -1;
      return made;
    }
  }
  return -1;
}

static char cached[largest_write];

/* Each write from the next bytes of BYTES, or with BYTES null from CACHED again. */
static int write_all(int to, const char* bytes, size_t size) {
  while (size > 0) {
    size_t part = size < buffer_size ? size : buffer_size;
    ssize_t put = write(to, bytes ? bytes : cached, part);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return -1;
    if (bytes)
      bytes += put;
    size -= (size_t)put;
  }
  return 0;
}

/* Writes the sizes of the COUNT outputs from CACHED to the files MADE, each write of
 * buffer_size to the file with the smallest share of its bytes written, so that the four go
 * out in turn, each at the pace its size sets, as a run's buffers fill. */
static int write_in_turn(const int* made, int count) {
  size_t written[most] = {0};
  for (;;) {
    int next = -1;
    for (int at = 0; at < count; ++at) {
      if (written[at] == outputs[at].size)
        continue;
      /* (written + buffer_size) / size, compared without division. */
      if (next < 0 || (written[at] + buffer_size) * outputs[next].size < (written[next] + buffer_size) * outputs[at].size)
        next = at;
    }
    if (next < 0)
      return 0;
    size_t part = outputs[next].size - written[next];
    if (part > buffer_size)
      part = buffer_size;
    if (write_all(made[next], NULL, part) != 0)
      return -1;
    written[next] += part;
  }
}

/* Reads the file LIST to its end, each read into CACHED. */
static int read_list(const char* list) {
  int in = open(list, O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return -1;
  ssize_t got;
  while ((got = read(in, cached, list_buffer_size)) != 0) {
    if (got < 0 && errno != EINTR)
      return -1;
  }
  return close(in);
}

int main(int argc, char** argv) {
  int from_cache = argc > 1 && strcmp(argv[1], "-c") == 0;
  argv += from_cache;
  argc -= from_cache;
  const char* list = NULL;
  if (from_cache && argc > 2 && strcmp(argv[1], "-l") == 0) {
    list = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (from_cache && argc > 2 && strcmp(argv[1], "-b") == 0) {
    buffer_size = strtoul(argv[2], NULL, 10);
    if (buffer_size == 0 || buffer_size > largest_write)
      return 1;
    argv += 2;
    argc -= 2;
  }
  int in_turn = from_cache && argc > 1 && strcmp(argv[1], "-t") == 0;
  argv += in_turn;
  argc -= in_turn;
  if (list && read_list(list) != 0)
    return 1;
  int count = argc - 1 < most ? argc - 1 : most;
  for (int at = 0; at < count; ++at) {
    struct output* out = &outputs[at];
    const char* base = strrchr(argv[at + 1], '/');
    out->name = base ? base + 1 : argv[at + 1];
    char* size = from_cache ? strchr(argv[at + 1], '=') : NULL;
    if (size) {
      *size = '\0';
      out->size = strtoul(size + 1, NULL, 10);
      continue;
    }
    int in = open(argv[at + 1], O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (in < 0 || fstat(in, &status) != 0)
      return 1;
    out->size = (size_t)status.st_size;
    if (out->size > 0 && !from_cache) {
      void* mapped = mmap(NULL, out->size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
      if (mapped == MAP_FAILED)
        return 1;
      out->bytes = mapped;
    }
    close(in);
  }
  int made[most];
  for (int at = 0; at < count; ++at) {
    struct stat old;
    if (stat(outputs[at].name, &old) != 0 || (made[at] = make_new_file(&outputs[at], old.st_mode)) < 0)
      return 1;
  }
  if (in_turn && write_in_turn(made, count) != 0)
    return 1;
  /* Each file's writeback started as soon as it is written, then every one waited for and
   * closed before the first exchange: the new bytes are on the disk before any name changes. */
  for (int at = 0; at < count; ++at) {
    if ((!in_turn && write_all(made[at], outputs[at].bytes, outputs[at].size) != 0) ||
        sync_file_range(made[at], 0, 0, SYNC_FILE_RANGE_WRITE) != 0)
      return 1;
  }
  for (int at = 0; at < count; ++at) {
    if (fdatasync(made[at]) != 0 || close(made[at]) != 0)
      return 1;
  }
  for (int at = 0; at < count; ++at) {
    struct output* out = &outputs[at];
    if (renameat2(AT_FDCWD, out->new_name, AT_FDCWD, out->name, RENAME_EXCHANGE) == 0) {
      out->exchanged = 1;
      continue;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
      return 1;
    snprintf(out->aside_name, sizeof out->aside_name, "%s.old", out->new_name);
    if (link(out->name, out->aside_name) != 0 || rename(out->new_name, out->name) != 0)
      return 1;
  }
  for (int at = 0; at < count; ++at) {
    if (unlink(outputs[at].exchanged ? outputs[at].new_name : outputs[at].aside_name) != 0)
      return 1;
  }
  /* The new names, and the old files' removal, on the disk before the run is done. */
  int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || fsync(folder) != 0 || close(folder) != 0)
    return 1;
  return 0;
}
