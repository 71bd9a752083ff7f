// Runs the built `runway` program with arguments and collects its exit code and output.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace programtest {

struct Result {
  int code;
  std::string output;
};

inline Result RunProgram(const std::string& args) {
  std::string cmd = std::string(RUNWAY_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The program started in the background with its output going to a file, for tests that watch it
// and signal it. Every wait has a bound; a program still running at the end is killed.
class BackgroundProgram {
 public:
  // `env`: environment changes in front, as `env` takes them ("-u DISPLAY VAR=value").
  BackgroundProgram(const std::string& args, std::filesystem::path outputFile, const std::string& env = "")
      : output_(std::move(outputFile)) {
    std::string cmd =
        "exec env " + env + " " + std::string(RUNWAY_BINARY) + " " + args + " >" + output_.string() + " 2>&1";
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    if (::posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
      pid_ = -1;
  }
  ~BackgroundProgram() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool started() const { return pid_ > 0; }
  std::string Output() const {
    std::ifstream in(output_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // True once the output holds `needle`; false when the program ended or `bound` passed first.
  bool WaitForOutput(std::string_view needle, std::chrono::seconds bound) {
    auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
      if (Output().find(needle) != std::string::npos) return true;
      if (Ended()) return Output().find(needle) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool Signal(int sig) const { return pid_ > 0 && ::kill(pid_, sig) == 0; }
  // The exit code; -1 when the program was ended by a signal or did not end within `bound` (it is
  // then killed).
  int WaitForExit(std::chrono::seconds bound) {
    auto end = std::chrono::steady_clock::now() + bound;
    while (!Ended() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!exited_ && pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      exited_ = true;
      return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  bool Ended() {
    if (exited_) return true;
    if (pid_ <= 0) return true;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
  }
  std::filesystem::path output_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
};

struct TempFolder {
  std::filesystem::path path;
  explicit TempFolder(const std::string& tag)
      : path(std::filesystem::temp_directory_path() / ("runway-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
  std::string Sub(const std::string& name) const { return (path / name).string(); }
};

}  // namespace programtest
