/*
 * Builds the service's URLs from one origin held in an overridable setting, and turns reply bytes
 * into text as each endpoint's reply form says. Every helper reads origin() afresh on each call,
 * so an override holds for every call made after it.
 */
#include "web/service_api.h"

#include "build_constants.h"
#include "shell/code_pages.h"
#include "shell/overridable_setting.h"
#include "shell/text.h"

namespace web::service {

namespace {

shell::OverridableSetting<std::string>& origin_setting() {
  static shell::OverridableSetting<std::string> setting{build_constants::service_origin};
  return setting;
}

}  // namespace

std::string origin() { return origin_setting().get(); }

void override_origin_for_testing(std::string new_origin) {
  while (!new_origin.empty() && new_origin.back() == '/') new_origin.pop_back();
  // Trailing slashes were stripped above, so url("/x") never gives a double slash.
  origin_setting().override_for_testing(std::move(new_origin));
}

std::string host_name() {
  const std::string o = origin();
  std::string_view rest = o;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  if (auto slash = rest.find('/'); slash != std::string_view::npos) rest = rest.substr(0, slash);
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (rest.starts_with('[')) {  // IPv6 literal
    auto close = rest.find(']');
    return std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  if (auto colon = rest.rfind(':'); colon != std::string_view::npos) rest = rest.substr(0, colon);
  return std::string(rest);
}

std::string home_page() { return origin(); }

std::string url(std::string_view path) {
  std::string u = origin();
  // A path without a leading slash gets one, and an empty path gives the bare origin.
  if (!path.empty() && path.front() != '/') u += '/';
  u += path;
  return u;
}

std::string decode_reply(std::string_view body, const Endpoint& endpoint) {
  if (endpoint.reply == ReplyForm::Bytes) return std::string(body);
  std::string text = text::bytes_to_text(body);
  return endpoint.reply == ReplyForm::Utf8Text ? text::utf8_to_gbk(text) : text;
}

}  // namespace web::service
