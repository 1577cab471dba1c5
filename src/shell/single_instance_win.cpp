#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/single_instance.h"

namespace shell {

namespace {

constexpr char kShow[] = "show\n";
constexpr char kStop[] = "stop\n";
constexpr DWORD kAskForMs = 3000;

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Pipe names are machine-wide: the session number keeps two users' copies apart (the mutex,
// in the session's Local namespace, already is per session).
std::wstring pipe_name(const std::string& key) {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return L"\\\\.\\pipe\\" + widen(key) + L"-" + std::to_wstring(session);
}

bool send(const std::wstring& pipe, const char* message, DWORD wait_ms) {
  if (!WaitNamedPipeW(pipe.c_str(), wait_ms)) return false;
  HANDLE handle = CreateFileW(pipe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const auto size = static_cast<DWORD>(std::strlen(message));
  const bool sent = WriteFile(handle, message, size, &written, nullptr) && written == size;
  CloseHandle(handle);
  return sent;
}

class WindowsFirstInstance : public FirstInstance {
 public:
  WindowsFirstInstance(HANDLE mutex, std::wstring pipe, std::function<void()> show_requested)
      : mutex_(mutex), pipe_(std::move(pipe)) {
    listener_ = std::thread([this, show = std::move(show_requested)] { listen(show); });
  }
  ~WindowsFirstInstance() override {
    stopping_ = true;
    // Wakes the listener from its wait for a client.
    send(pipe_, kStop, 1000);
    listener_.join();
    CloseHandle(mutex_);
  }

 private:
  void listen(const std::function<void()>& show) {
    while (!stopping_) {
      // The default security of a pipe lets only its owner, the system and administrators
      // write to it: another user cannot send the question.
      HANDLE pipe = CreateNamedPipeW(pipe_.c_str(), PIPE_ACCESS_INBOUND,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                     64, 64, 0, nullptr);
      if (pipe == INVALID_HANDLE_VALUE) return;
      if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
        char question[sizeof kShow] = {};
        DWORD read = 0;
        if (ReadFile(pipe, question, sizeof question - 1, &read, nullptr) && !stopping_ &&
            std::strcmp(question, kShow) == 0) {
          show();
        }
      }
      DisconnectNamedPipe(pipe);
      CloseHandle(pipe);
    }
  }

  HANDLE mutex_;
  std::wstring pipe_;
  std::atomic<bool> stopping_{false};
  std::thread listener_;
};

}  // namespace

InstanceClaim claim_first_instance(const std::string& key, std::function<void()> show_requested) {
  InstanceClaim claim;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + widen(key)).c_str());
  if (mutex == nullptr) {
    claim.first = std::make_unique<FirstInstance>();
    return claim;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    // The running copy may bring its window to the front although this one has the focus.
    AllowSetForegroundWindow(ASFW_ANY);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAskForMs);
    while (!claim.asked_running_copy && std::chrono::steady_clock::now() < until) {
      claim.asked_running_copy = send(pipe_name(key), kShow, 200);
      if (!claim.asked_running_copy) Sleep(50);
    }
    return claim;
  }
  claim.first = std::make_unique<WindowsFirstInstance>(mutex, pipe_name(key), std::move(show_requested));
  return claim;
}

}  // namespace shell
