// print: the men's view printed as zoom pages into a PDF by quorvane-cli (the program's own
// page-by-page path) against the same HTML page printed into a PDF by headless Chromium, in the
// same run: both times, both page counts and the peak memory of each.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_cases.h"

namespace qv::bench {
namespace {

// Runs command through the shell; its wall time and the peak resident set of the largest of
// the processes it ran, in bytes. A child of its own runs it, so each command's peak is its own.
struct Measured {
  double seconds = 0;
  long peakBytes = 0;
  bool ok = false;  // the command ended with exit 0
};
Measured RunMeasured(const std::string& command) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(1);
  Measured m;
  int status = 0;
  m.seconds = MedianSeconds(1, [&] {
    const pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      const int code = std::system(command.c_str());
      rusage usage{};
      getrusage(RUSAGE_CHILDREN, &usage);
      const long peak = usage.ru_maxrss * 1024;
      if (write(pipeFds[1], &peak, sizeof peak) != sizeof peak) _exit(1);
      _exit(WIFEXITED(code) ? WEXITSTATUS(code) : 1);
    }
    waitpid(child, &status, 0);
  });
  close(pipeFds[1]);
  if (read(pipeFds[0], &m.peakBytes, sizeof m.peakBytes) != sizeof m.peakBytes) m.peakBytes = -1;
  close(pipeFds[0]);
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!m.ok) std::fprintf(stderr, "failed or timed out: %s\n", command.c_str());
  return m;
}

// The page count pdfinfo gives, or -1.
int PdfPages(const std::string& pdf) {
  const std::string command = "pdfinfo '" + pdf + "' 2>/dev/null | sed -n 's/^Pages: *//p'";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return -1;
  int pages = -1;
  if (std::fscanf(out, "%d", &pages) != 1) pages = -1;
  pclose(out);
  return pages;
}

int Run(int argc, char** argv) {
  const std::string persons = Option(argc, argv, "--persons", "5000");
  // Chromium may never finish a page of thousands of records: it is stopped after this long.
  const std::string limit = Option(argc, argv, "--chromium-timeout", "1200");
  const std::filesystem::path dir = FreshFolder("print");
  const std::string data = (dir / "data").string();
  const std::string cli = BinFolder() + "/quorvane-cli --data-dir '" + data + "' ";
  if (std::system("command -v chromium >/dev/null") != 0) {
    std::fprintf(stderr, "the baseline needs Debian's chromium (apt-get install chromium)\n");
    return 2;
  }
  RunShell(cli + "demo --men " + persons + " --women 10 >/dev/null");
  // The page Chromium prints is the one the program writes for the same report.
  const std::string page = (dir / "men.html").string();
  RunShell(cli + "print 0 --to '" + page + "'");
  std::printf("men's view as zoom pages: %.1f MB of HTML\n",
              std::filesystem::file_size(page) / 1048576.0);

  const std::string oursPdf = (dir / "ours.pdf").string();
  const Measured ours = RunMeasured(cli + "print 0 --pdf '" + oursPdf + "'");
  if (!ours.ok) return 1;
  const std::string profile = (dir / "chromium-profile").string();
  std::filesystem::create_directories(profile);
  const std::string theirsPdf = (dir / "theirs.pdf").string();
  const Measured theirs = RunMeasured(
      "timeout --signal=KILL " + limit +
      " chromium --headless --no-sandbox --disable-gpu --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir='" +
      profile + "' --print-to-pdf='" + theirsPdf + "' 'file://" + page + "' >/dev/null 2>&1");

  std::printf("quorvane-cli print --pdf: %d pages, peak memory %.0f MB\n", PdfPages(oursPdf),
              ours.peakBytes / 1048576.0);
  if (theirs.ok)
    std::printf("chromium --print-to-pdf: %d pages, peak memory of its largest process %.0f MB\n",
                PdfPages(theirsPdf), theirs.peakBytes / 1048576.0);
  else
    std::printf(
        "chromium --print-to-pdf: no PDF within %s s (stopped), peak memory of its "
        "largest process %.0f MB; its time below is a lower bound\n",
        limit.c_str(), theirs.peakBytes / 1048576.0);
  Report("quorvane-cli print 0 --pdf (zoom pages)", ours.seconds,
         "headless chromium --print-to-pdf of the same page", theirs.seconds);
  std::filesystem::remove_all(dir);
  return 0;
}

RegisterCase printCase({"print", "[--persons 5000] [--chromium-timeout 1200]", &Run});

}  // namespace
}  // namespace qv::bench
