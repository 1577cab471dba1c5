// Route tables of the reference service.
#pragma once

#include "service_context.h"

#include <httplib.h>

#include <map>
#include <string>

namespace refsvc {

// The rewriting service (served over HTTPS).
void add_service_routes(httplib::Server& server, ServiceContext& ctx);
// The update origin (served over plain HTTP): manifest and program files.
void add_update_routes(httplib::Server& server, ServiceContext& ctx);
// Test hooks under "/__test/" (only with --test-mode), on both servers.
void add_test_routes(httplib::Server& server, ServiceContext& ctx);

// Fields of the query string of the request, decoded.
std::map<std::string, std::string> query_fields(const httplib::Request& req);
std::string field(const std::map<std::string, std::string>& fields, const std::string& name);
// The session id from the request's Cookie header.
std::string session_id(const httplib::Request& req);

inline constexpr const char* kSessionCookie = "sid";
inline constexpr const char* kCaptchaHelperCookie = "vcode_time";

}  // namespace refsvc
