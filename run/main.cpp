/*
 * Exits with the status run() returns for what start_up() makes of the command line.
 */
#include "run/run.h"
#include "system/process.h"

int main(int argc, char** argv) {
  return vornak::run(vornak::start_up(argc, argv));
}
