#include "web/service_api.h"

#include <mutex>

#include "build_constants.h"
#include "shell/text.h"
#include "web/codecs.h"

namespace web::service {

namespace {

struct OriginSetting {
  std::mutex mutex;
  std::string value = build_constants::service_origin;
};

OriginSetting& setting() {
  static OriginSetting s;
  return s;
}

}  // namespace

std::string origin() {
  auto& s = setting();
  std::lock_guard lock(s.mutex);
  return s.value;
}

void override_origin_for_testing(std::string new_origin) {
  while (!new_origin.empty() && new_origin.back() == '/') new_origin.pop_back();
  auto& s = setting();
  std::lock_guard lock(s.mutex);
  s.value = std::move(new_origin);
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
  if (!path.empty() && path.front() != '/') u += '/';
  u += path;
  return u;
}

std::string decode_reply(std::string_view body, const Endpoint& endpoint) {
  if (endpoint.reply == ReplyForm::Bytes) return std::string(body);
  std::string text = text::bytes_to_text(body);
  return endpoint.reply == ReplyForm::Utf8Text ? utf8_to_gbk(text) : text;
}

}  // namespace web::service
