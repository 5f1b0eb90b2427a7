/* Calls the exported entry from C: the bundled sample loads, a missing file does not. */
#include <stdio.h>

#include "export/velk_create_instances.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (velk_create_instances(argv[1]) != 0) {
    fprintf(stderr, "the sample did not load\n");
    return 1;
  }
  if (velk_create_instances("/nonexistent/velk/none") == 0) {
    fprintf(stderr, "a missing file loaded\n");
    return 1;
  }
  return 0;
}
