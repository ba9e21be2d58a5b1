/* The bench's clock: the time from starting a command to its end, as the shell cannot give it
 * finely enough. In folder DIR, runs COMMAND with its ARGs RUNS times one after another, its
 * standard output and error to /dev/null, and prints the microseconds all of them took, then
 * the microseconds of processor time (user and system) that they used, as the kernel counts
 * them for each child. Only
 * the spawn and the wait are timed, not the start of this program or of a shell, which would
 * add the same few milliseconds to the tool and to the floor and so bring their ratio near 1.
 * The command's exit status does not matter (a refused list fails by design).
 * usage: clock DIR RUNS COMMAND [ARG...] */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 4 || chdir(argv[1]) != 0)
    return 2;
  long runs = strtol(argv[2], NULL, 10);
  int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_t actions;
  if (runs < 1 || quiet < 0 || posix_spawn_file_actions_init(&actions) != 0 ||
      posix_spawn_file_actions_adddup2(&actions, quiet, STDOUT_FILENO) != 0 ||
      posix_spawn_file_actions_adddup2(&actions, quiet, STDERR_FILENO) != 0)
    return 2;
  struct timespec start;
  struct timespec end;
  long long cpu = 0;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long run = 0; run < runs; ++run) {
    pid_t child;
    int status;
    struct rusage usage;
    if (posix_spawnp(&child, argv[3], &actions, NULL, argv + 3, environ) != 0 || wait4(child, &status, 0, &usage) != child)
      return 2;
    cpu += (long long)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  long long nanoseconds = (long long)(end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
  printf("%lld %lld\n", nanoseconds / 1000, cpu);
  return 0;
}
