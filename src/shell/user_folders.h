// The user's own folders for this program, one file per platform naming them:
//   settings: $XDG_CONFIG_HOME/rewrite-client or ~/.config/rewrite-client;
//             %APPDATA%\rewrite-client on Windows (the roaming application data);
//   data:     $XDG_DATA_HOME/rewrite-client or ~/.local/share/rewrite-client;
//             %LOCALAPPDATA%\rewrite-client on Windows.
// Empty when the platform names no such folder. Neither is created here.
#pragma once

#include <string>

namespace shell {

std::string user_config_folder();
std::string user_data_folder();

}  // namespace shell
