/*
 * Runs the program's first steps before the application object exists. It reads the command line
 * and ends the process at once when the line only asks for text. Otherwise it opens the log and
 * writes a first line with the version, install kind, platform and Qt version. It then claims the
 * one-copy-per-user name, keyed on the program's own file path and the service origin. A later
 * copy that finds the name taken closes the log and ends with exit code 0.
 */
#include "app/program_start.h"

#include <QStringList>
#include <QSysInfo>

#include <cstdlib>
#include <string>

#include "shell/console_output.h"
#include "shell/gui/command_line.h"
#include "shell/install_kind.h"
#include "shell/program_log.h"
#include "updater/current_version.h"
#include "updater/program_place.h"
#include "web/service_api.h"

namespace app {

namespace {

// Prints what the command line answered and ends the process; nothing else has started.
[[noreturn]] void answer_and_end(const shell::CommandLine& line) {
  shell::print_to_console(line.text, line.to_error_stream ? shell::ConsoleStream::Error : shell::ConsoleStream::Output);
  shell::close_program_log();
  // std::_Exit runs no static destructors or atexit handlers, so the log must be closed by hand
  // just before it.
  std::_Exit(line.exit_code);
}

}  // namespace

bool start_program(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const shell::CommandLine line = shell::read_command_line(arguments, updater::current_version());
  if (!line.run) answer_and_end(line);

  shell::open_program_log(shell::default_program_log_path());
  const bool packaged = shell::install_kind() == shell::InstallKind::PackageManaged;
  shell::log_info("start", std::string("rewrite-client ") + updater::current_version() +
                               (packaged ? " (package)" : " (portable)") + " on " +
                               QSysInfo::prettyProductName().toStdString() + " " +
                               QSysInfo::currentCpuArchitecture().toStdString() + ", Qt " + qVersion());
  return line.new_instance;
}

std::unique_ptr<shell::FirstInstance> claim_program_instance(bool new_instance, std::function<void()> show_requested) {
  // With --new-instance nothing is claimed, so such a copy runs beside any other and is never
  // asked to come forward.
  if (new_instance) return nullptr;

  const updater::ProgramPlace place = updater::own_program_place();
  // The generic form uses forward slashes, and the UTF-8 bytes give one key for one file whatever
  // the locale.
  const std::u8string path = (place.folder / place.file_name).generic_u8string();
  const std::string key = shell::instance_key(std::string(path.begin(), path.end()), web::service::origin());
  shell::InstanceClaim claim = shell::claim_first_instance(key, std::move(show_requested));
  if (!claim.first) {
    shell::log_info("start", claim.asked_running_copy ? "another copy runs: asked it to come to the front; ending"
                                                      : "another copy runs but did not answer; ending");
    shell::close_program_log();
    std::_Exit(0);
  }
  return std::move(claim.first);
}

}  // namespace app
