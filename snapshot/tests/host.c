/* A host process for libtunewhisk.so built like the library itself (the
 * sanitizer runtimes must come first): loading the library ends the process.
 * Status 3 means the library did not take over. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) return 3;
  if (dlopen(argv[1], RTLD_NOW) == NULL) fprintf(stderr, "%s\n", dlerror());
  return 3;
}
