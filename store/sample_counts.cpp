// Loads a data set and prints its counts: a quick look at an instance file.
#include <cstdio>

#include "store/instance_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velk-sample-counts BASE   (reads BASE.net)\n");
    return 2;
  }
  velk::Workbench wb;
  const velk::Status status = velk::CreateInstances(wb, argv[1]);
  if (!status) {
    std::fprintf(stderr, "%s: %s\n", status.message().caption.c_str(), status.message().text.c_str());
    return 1;
  }
  std::printf("%s: %u instances, %u inputs, %u outputs\n", argv[1], wb.table.NumInstances, wb.table.NumInputs,
              wb.table.NumOutputs);
  return 0;
}
