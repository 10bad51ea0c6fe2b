// The pictures of `unpack` replace those in the folder as one set: whole or
// not at all, whether the program is killed or the disk is full.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    files[fs::relative(entry.path(), folder).string()] = bytes.str();
  }
  return files;
}

// quarrytone-pictures unpack as a child process, stopped at `step` (if any)
// and then killed, or limited to files of `most_bytes`.
struct Unpack {
  pid_t Pid = -1;
  fs::path Err;

  Unpack(const fs::path& into, const fs::path& err, const char* step, long most_bytes = -1)
      : Err(err) {
    Pid = fork();
    if (Pid != 0) return;
    const int out = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDERR_FILENO);
    dup2(out, STDOUT_FILENO);
    if (step != nullptr) setenv("QUARRYTONE_STOP_AT", step, 1);
    if (most_bytes >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(most_bytes), static_cast<rlim_t>(most_bytes)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    alarm(60);
    const std::string program = QUARRYTONE_BINARY_DIR "/tools/pictures/quarrytone-pictures";
    execl(program.c_str(), program.c_str(), "unpack", QUARRYTONE_DEFAULT_PICTURES, into.c_str(),
          static_cast<char*>(nullptr));
    _exit(98);
  }
  int Status(int options = 0) {
    int status = 0;
    waitpid(Pid, &status, options);
    return status;
  }
  std::string Text() const {
    std::ifstream file(Err);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

bool AnyHidden(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".")) return true;
  return false;
}

struct Place {
  TempDirectory Temp;
  fs::path Pictures = Temp.Path() / "work" / "pics";
  fs::path Err = Temp.Path() / "err.txt";
  std::map<std::string, std::string> Old, New;

  Place() {
    fs::create_directories(Pictures);
    const fs::path fresh = Temp.Path() / "fresh";
    Unpack whole(fresh, Err, nullptr);
    EXPECT_EQ(whole.Status(), 0);
    New = Tree(fresh);
    for (const auto& [name, bytes] : New) Old[name] = "old";
    Old["notes.txt"] = "mine";
    New["notes.txt"] = "mine";
    for (const auto& [name, bytes] : Old) std::ofstream(Pictures / name) << bytes;
  }
};

TEST(UnpackedSet, AKillLeavesTheOldSetOrTheNewOneAndTheNextRunClears) {
  for (const auto& [step, replaced] :
       std::vector<std::pair<const char*, bool>>{{"set-staged", false}, {"set-swapped", true}}) {
    Place place;
    Unpack killed(place.Pictures, place.Err, step);
    ASSERT_TRUE(WIFSTOPPED(killed.Status(WUNTRACED))) << step;
    kill(killed.Pid, SIGKILL);
    killed.Status();
    EXPECT_EQ(Tree(place.Pictures), replaced ? place.New : place.Old) << step;

    Unpack again(place.Pictures, place.Err, nullptr);
    EXPECT_EQ(again.Status(), 0) << again.Text();
    EXPECT_EQ(Tree(place.Pictures), place.New) << step;
    EXPECT_FALSE(AnyHidden(place.Temp.Path() / "work")) << step;
  }
}

// With room for the small files only, nothing of the new set shows, the message
// names the file as the user knows it, and no hidden folder is left.
TEST(UnpackedSet, AFullDiskLeavesTheOldSet) {
  Place place;
  Unpack full(place.Pictures, place.Err, nullptr, 4096);
  const int status = full.Status();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << full.Text();
  EXPECT_NE(full.Text().find("cannot write " + place.Pictures.string() + "/"), std::string::npos)
      << full.Text();
  EXPECT_EQ(full.Text().find(".part-"), std::string::npos) << full.Text();
  EXPECT_EQ(Tree(place.Pictures), place.Old);
  EXPECT_FALSE(AnyHidden(place.Temp.Path() / "work"));
}

// A new folder that cannot be filled is not left behind, empty.
TEST(UnpackedSet, AFolderMadeForAFailedSetIsTakenAway) {
  Place place;
  Unpack full(place.Temp.Path() / "new" / "pics", place.Err, nullptr, 4096);
  EXPECT_EQ(WEXITSTATUS(full.Status()), 1);
  EXPECT_FALSE(fs::exists(place.Temp.Path() / "new"));
}

}  // namespace

namespace {

// A folder that cannot be made says why.
TEST(UnpackedSet, AFolderThatCannotBeMadeSaysWhy) {
  TempDirectory temp;
  std::ofstream(temp.Path() / "plain") << "a file";
  const fs::path into = temp.Path() / "plain" / "pics";
  Unpack refused(into, temp.Path() / "err.txt", nullptr);
  EXPECT_EQ(WEXITSTATUS(refused.Status()), 1);
  EXPECT_EQ(refused.Text(), "quarrytone-pictures: cannot create the folder " + into.string() +
                                ": Not a directory\n");
}

}  // namespace
