/*
 * Builds each user-facing updater text by passing fixed Chinese wording through text::gbk, so
 * callers get GBK bytes ready for the window; the version-bearing texts splice the published
 * version in through version_to_show between two GBK pieces.
 */
#include "updater/update_messages.h"

#include "shell/code_pages.h"
#include "updater/manifest.h"

namespace updater::messages {

std::string offline() { return text::gbk("您未联网，暂时无法使用此服务。"); }
std::string manifest_unavailable() { return text::gbk("无法连接到更新服务器，请稍后再试。"); }
std::string internet_error() { return text::gbk("Internet连接错误!"); }
std::string cannot_open_url() { return text::gbk("不能打开该URL!"); }
std::string cannot_open_file() { return text::gbk("不能打开本地的文件!"); }
std::string read_error() { return text::gbk("读文件出错!"); }
std::string write_error() { return text::gbk("写入本地文件出错!"); }
std::string bad_status(long status) {
  // std::to_string gives ASCII digits, whose bytes are the same in GBK, so the status needs no
  // conversion; 404 yields the text shown in the header.
  return text::gbk("下载更新失败（服务器返回 ") + std::to_string(status) + text::gbk("）。");
}
std::string incomplete() { return text::gbk("下载未完成，更新文件不完整。"); }
std::string signature_invalid() { return text::gbk("更新文件签名无效，已取消更新。"); }
std::string signature_missing() { return text::gbk("更新文件缺少签名，已取消更新。"); }
std::string swap_failed() { return text::gbk("无法启动更新程序，已取消更新。"); }
std::string download_stopped() { return text::gbk("已停止下载，更新未完成。"); }
std::string download_changed() { return text::gbk("更新文件在安装前被改动，已取消更新。"); }
std::string quit_during_download() { return text::gbk("退出后将无法更新完成，是否退出？"); }
std::string ask_caption() { return text::gbk("询问"); }
std::string cannot_swap_here() {
  return text::gbk("程序所在文件夹的名称或长度使自动更新无法进行，请将程序移到其他文件夹后再更新。");
}
std::string cannot_verify(std::string_view version) {
  // Opens with the same wording as update_question, so the user sees the same version line whether
  // or not the update can be verified.
  return text::gbk("软件版本已更新至：") + version_to_show(version) +
         text::gbk("，但该更新没有有效的签名，无法验证，将继续使用当前版本。");
}
std::string use_package_manager(std::string_view version) {
  return text::gbk("软件版本已更新至：") + version_to_show(version) +
         text::gbk("。本程序由系统的软件包管理器安装，请通过软件包管理器更新。");
}

}  // namespace updater::messages
