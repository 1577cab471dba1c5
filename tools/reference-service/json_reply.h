// JSON replies in the form the client's readers expect: pure ASCII (\uXXXX for the rest),
// "/" written as "\/", keys in the order they were added.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace httplib { struct Response; }

namespace refsvc {

using Json = nlohmann::ordered_json;

std::string ascii_json(const Json& value);
void send_json(httplib::Response& res, const Json& value);
// The common {"code":N,"msg":"..."} reply.
void send_code_msg(httplib::Response& res, int code, const std::string& msg_utf8);

}  // namespace refsvc
