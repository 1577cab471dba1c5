// The HTTP methods a request may use, numbered as callers of web_request pass them.
#pragma once

namespace web {

enum class HttpMethod : int { Get = 0, Post = 1, Head = 2, Put = 3, Options = 4, Delete = 5, Trace = 6, Connect = 7 };

}  // namespace web
