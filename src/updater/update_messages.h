// The user-facing texts of the updater, in GBK.
#pragma once

#include <string>
#include <string_view>

namespace updater::messages {

std::string offline();               // "您未联网，暂时无法使用此服务。"
std::string manifest_unavailable();  // "无法连接到更新服务器，请稍后再试。"
std::string internet_error();        // "Internet连接错误!"
std::string cannot_open_url();       // "不能打开该URL!"
std::string cannot_open_file();      // "不能打开本地的文件!"
std::string read_error();            // "读文件出错!"
std::string write_error();           // "写入本地文件出错!"
std::string bad_status(long status); // "下载更新失败（服务器返回 404）。"
std::string incomplete();            // "下载未完成，更新文件不完整。"
std::string signature_invalid();     // "更新文件签名无效，已取消更新。"
std::string signature_missing();     // "更新文件缺少签名，已取消更新。"
std::string swap_failed();           // "无法启动更新程序，已取消更新。"
std::string download_stopped();      // "已停止下载，更新未完成。"
std::string download_changed();      // "更新文件在安装前被改动，已取消更新。"
std::string quit_during_download();  // "退出后将无法更新完成，是否退出？"
// "程序所在文件夹的名称或长度使自动更新无法进行，请将程序移到其他文件夹后再更新。"
std::string cannot_swap_here();
std::string ask_caption();           // "询问"
// "软件版本已更新至：2.4，但该更新没有有效的签名，无法验证，将继续使用当前版本。"
std::string cannot_verify(std::string_view version);
// "软件版本已更新至：2.4。本程序由系统的软件包管理器安装，请通过软件包管理器更新。"
std::string use_package_manager(std::string_view version);

}  // namespace updater::messages
