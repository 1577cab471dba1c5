#include "json_reply.h"

#include <httplib.h>

namespace refsvc {

std::string ascii_json(const Json& value) {
  std::string text = value.dump(-1, ' ', true, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    // Only string contents can hold "/" in JSON text, so escaping every one is safe.
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

void send_json(httplib::Response& res, const Json& value) {
  res.set_content(ascii_json(value), "application/json; charset=utf-8");
}

void send_code_msg(httplib::Response& res, int code, const std::string& msg_utf8) {
  Json reply;
  reply["code"] = code;
  reply["msg"] = msg_utf8;
  send_json(res, reply);
}

}  // namespace refsvc
