#include "run/run.h"

int main(int argc, char** argv) {
  return vornak::run(argc, argv);
}
