// The floor under the recorder's audio-only speed: the time to write a WAV
// file's bytes, already in memory, as a new file with one write loop.
//
//   write_floor SOURCE TARGET
//
// Reads SOURCE, then writes its bytes to TARGET in 1 MiB writes, closes it,
// and prints the seconds that took (the reading before is not counted).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_floor SOURCE TARGET\n");
    return 64;
  }
  std::ifstream source(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(source)),
                                std::istreambuf_iterator<char>());
  if (!source.eof() && source.fail()) {
    std::fprintf(stderr, "write_floor: cannot read %s\n", argv[1]);
    return 66;
  }
  constexpr size_t kChunk = 1 << 20;
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(argv[2]);
    return 73;
  }
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + at, std::min(kChunk, bytes.size() - at));
    if (wrote <= 0) {
      std::perror(argv[2]);
      return 74;
    }
    at += static_cast<size_t>(wrote);
  }
  if (::close(fd) != 0) {
    std::perror(argv[2]);
    return 74;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.6f\n", took.count());
  return 0;
}
