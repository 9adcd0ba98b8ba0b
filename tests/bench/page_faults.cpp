// What a page fault costs on this machine, for reading the install benchmark's figures: Wine
// reads a program's image into fresh memory at its start unless its sections lie on page
// boundaries in the file, and Wine starts the desktop's process with a fork, after which the
// first write to every page of the process faults again. The descrambling in place writes all
// 62 MB of the payload, one fault per 4 KiB page; the peer writes from one small buffer.
//   page_faults [MiB]   (default 64)
// Prints the microseconds per fault of a first write to fresh memory and of a first write after
// a fork, each the best of five rounds. Linux only; not part of any test.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Writes one byte into every page; gives the microseconds per fault taken, or -1 when none.
double TouchPages(unsigned char* bytes, size_t size, unsigned char value) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  const long before = MinorFaults();
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < size; at += size_t(pageSize)) bytes[at] = value;
  const auto end = std::chrono::steady_clock::now();
  const long faults = MinorFaults() - before;
  if (faults <= 0) return -1;
  return std::chrono::duration<double, std::micro>(end - start).count() / double(faults);
}

// A child that ends at once, as a fork followed by exec leaves the parent's pages.
int ForkAndWait() {
  const pid_t child = fork();
  if (child < 0) return 0;
  if (child == 0) _exit(0);
  int status = 0;
  return waitpid(child, &status, 0) == child;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? size_t(std::strtoul(argv[1], nullptr, 10)) : 64;
  if (mib == 0 || mib > 4096) {
    std::fprintf(stderr, "usage: page_faults [MiB, 1 to 4096]\n");
    return 2;
  }
  const size_t size = mib << 20;
  double fresh = 0, afterFork = 0;
  for (int round = 0; round < 5; ++round) {
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
      std::perror("mmap");
      return 1;
    }
    unsigned char* bytes = static_cast<unsigned char*>(mapped);
    const double a = TouchPages(bytes, size, 1);
    if (!ForkAndWait()) {
      std::perror("fork");
      return 1;
    }
    const double b = TouchPages(bytes, size, 2);
    munmap(mapped, size);
    if (a > 0 && (fresh == 0 || a < fresh)) fresh = a;
    if (b > 0 && (afterFork == 0 || b < afterFork)) afterFork = b;
  }
  std::printf("page fault, first write to fresh memory: %.2f us (%.0f ms for 62 MB)\n", fresh,
              fresh * 62e6 / 4096 / 1000);
  std::printf("page fault, first write after a fork:   %.2f us (%.0f ms for 62 MB)\n", afterFork,
              afterFork * 62e6 / 4096 / 1000);
  return 0;
}
