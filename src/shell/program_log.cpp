#include "shell/program_log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "shell/file_names.h"
#include "shell/user_folders.h"

namespace shell {

namespace {

struct OpenLog {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> logger;
  std::string path;
};

// Never destroyed: a worker may still write while the process ends.
OpenLog& open_log() {
  static auto* log = new OpenLog;
  return *log;
}

std::shared_ptr<spdlog::logger> current_logger() {
  OpenLog& log = open_log();
  std::lock_guard lock(log.mutex);
  return log.logger;
}

void write(spdlog::level::level_enum level, std::string_view area, std::string_view text) {
  if (const auto logger = current_logger()) {
    try {
      logger->log(level, "[{}] {}", area, text);
    } catch (...) {
      // A full disk or a bad byte never ends the program for a log line.
    }
  }
}

}  // namespace

std::string default_program_log_path() {
  const std::string folder = user_data_folder();
  return folder.empty() ? std::string() : folder + "/rewrite-client.log";
}

bool open_program_log(const std::string& path) {
  close_program_log();
  if (path.empty()) return false;
  const std::filesystem::path file = native_path(path);
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::shared_ptr<spdlog::logger> logger;
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.native(), kProgramLogRotateBytes,
                                                                       kProgramLogOldFiles);
    logger = std::make_shared<spdlog::logger>("rewrite-client", std::move(sink));
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %z %-7l %v");
    // Every line reaches the file at once: the program may end by a crash or a quick exit.
    logger->flush_on(spdlog::level::info);
  } catch (...) {
    return false;
  }
  // Readable by the owner only, like the settings and the stores beside it.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               ignored);
  OpenLog& log = open_log();
  std::lock_guard lock(log.mutex);
  log.logger = std::move(logger);
  log.path = path;
  return true;
}

void close_program_log() {
  std::shared_ptr<spdlog::logger> logger;
  {
    OpenLog& log = open_log();
    std::lock_guard lock(log.mutex);
    logger = std::exchange(log.logger, nullptr);
    log.path.clear();
  }
  if (logger) logger->flush();
}

std::string program_log_path() {
  OpenLog& log = open_log();
  std::lock_guard lock(log.mutex);
  return log.path;
}

void log_info(std::string_view area, std::string_view text) { write(spdlog::level::info, area, text); }

void log_warning(std::string_view area, std::string_view text) { write(spdlog::level::warn, area, text); }

}  // namespace shell
