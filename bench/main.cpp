// quorvane-bench CASE [options]: times one of our operations against a baseline in the same run.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_cases.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: quorvane-bench CASE [options]\ncases:\n");
    for (const auto& c : qv::bench::Cases()) std::printf("  %s %s\n", c.name, c.usage);
    return argc < 2 ? 2 : 0;
  }
  for (const auto& c : qv::bench::Cases())
    if (argv[1] == std::string(c.name)) return c.run(argc - 2, argv + 2);
  std::fprintf(stderr, "unknown case: %s\n", argv[1]);
  return 2;
}
