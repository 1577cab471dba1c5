// Under Wine, the reference service (a program of the host) is started through the host's
// shell, which Wine runs natively; the Windows side sees the host's root as drive Z:. The
// service writes its first line into a state folder of its own, and ends after a time limit
// even when the test process crashes before it could stop it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "reference_service.h"
#include "reference_service_args.h"

#ifndef REWRITE_TEST_STATE_ROOT
#error "REWRITE_TEST_STATE_ROOT must name a host folder for the service's state"
#endif

namespace testsupport {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr int kServiceLifetimeSeconds = 900;

// "/a/b" of the host as Wine's "Z:\a\b".
std::string drive_z(const std::string& host_path) {
  std::string path = "Z:" + host_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string shell_quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a host shell script; Wine gives no handle to wait on, so the script leaves its marks
// in files that the caller polls.
void run_host_script(const std::string& host_script) {
  std::wstring command = L"Z:\\bin\\sh ";
  for (char c : host_script) command += static_cast<wchar_t>(static_cast<unsigned char>(c));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    throw std::runtime_error("the host shell could not be started");
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
}

// Wine gives process numbers again from one run to the next, so the number alone could name
// a folder an earlier run left, whose READY line names a service long gone: the time of the
// start makes the name new, and only a folder made here and now is used.
std::string next_state_folder() {
  static int count = 0;
  for (;;) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const std::string state = std::string(REWRITE_TEST_STATE_ROOT) + "/" + std::to_string(GetCurrentProcessId()) +
                              "-" + std::to_string(now.QuadPart) + "-" + std::to_string(++count);
    CreateDirectoryA(drive_z(REWRITE_TEST_STATE_ROOT).c_str(), nullptr);
    if (CreateDirectoryA(drive_z(state).c_str(), nullptr)) return state;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make the service's state folder " + state);
  }
}

}  // namespace

std::string ReferenceService::ca_file() { return drive_z(keys_dir() + "/ca.pem"); }

void ReferenceService::start(const ReferenceServiceOptions& options) {
  const std::string state = next_state_folder();
  std::string command = "exec timeout " + std::to_string(kServiceLifetimeSeconds);
  for (const std::string& word : service_command(options)) {
    // Appended piece by piece: GCC 12 at -O3 warns wrongly about `" " + temporary`.
    command += ' ';
    command += shell_quote(word);
  }
  const std::string script = state + "/start.sh";
  {
    std::ofstream out(drive_z(script), std::ios::binary);
    out << "cd / || exit 1\n"
        << "(" << command << ") </dev/null >" << shell_quote(state + "/output") << " 2>&1 &\n"
        << "echo $! >" << shell_quote(state + "/pid.tmp") << "\n"
        << "mv " << shell_quote(state + "/pid.tmp") << " " << shell_quote(state + "/pid") << "\n";
  }
  run_host_script(script);

  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  std::string first_line;
  for (;;) {
    const std::string output = read_text(drive_z(state + "/output"));
    if (output.find('\n') != std::string::npos && !read_text(drive_z(state + "/pid")).empty()) {
      first_line = output.substr(0, output.find('\n'));
      break;
    }
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("reference service did not report READY in time: " + output);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = static_cast<pid_t>(std::stol(read_text(drive_z(state + "/pid"))));
  state_folder_ = state;
  if (std::sscanf(first_line.c_str(), "READY https=%d http=%d", &https_port_, &http_port_) != 2) {
    stop();
    throw std::runtime_error("unexpected first line from the reference service: " + first_line);
  }
}

void ReferenceService::stop() {
  if (pid_ <= 0) return;
  const std::string done = state_folder_ + "/stopped";
  const std::string script = state_folder_ + "/stop.sh";
  {
    std::ofstream out(drive_z(script), std::ios::binary);
    // The subshell's child is the service (timeout's child); ending timeout ends it.
    out << "pkill -TERM -P " << pid_ << " 2>/dev/null; kill -TERM " << pid_ << " 2>/dev/null\n"
        << "n=0; while kill -0 " << pid_ << " 2>/dev/null && [ $n -lt 50 ]; do sleep 0.1; n=$((n+1)); done\n"
        << "kill -KILL " << pid_ << " 2>/dev/null\n"
        << "touch " << shell_quote(done) << "\n";
  }
  run_host_script(script);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (GetFileAttributesA(drive_z(done).c_str()) == INVALID_FILE_ATTRIBUTES &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

// Schannel checks a host given as an address only against the certificate's DNS names, so
// the service is reached by the name its certificate also carries.
std::string ReferenceService::origin() const { return "https://localhost:" + std::to_string(https_port_); }
std::string ReferenceService::update_origin() const { return "http://127.0.0.1:" + std::to_string(http_port_); }

}  // namespace testsupport
