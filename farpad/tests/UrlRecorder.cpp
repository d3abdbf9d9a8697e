// Test equipment in place of the user's browser and mail program: registered by a test as the
// machine's handler of web and mail links, it appends every address it is given to a file.
//   url_recorder.exe RECORD-FILE ADDRESS
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* record = std::fopen(argv[1], "a");
  if (!record) return 1;
  std::fprintf(record, "%s\n", argv[2]);
  return std::fclose(record) == 0 ? 0 : 1;
}
