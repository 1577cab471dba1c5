// The bytes of a request exactly as they came over the wire. cpp-httplib keeps request
// headers in a map sorted by name, so the echo route that shows their real order reads
// them from the bytes that this thread last received instead.
#pragma once

#include <string>

namespace refsvc {

// Header block (request line and header lines, CR LF separated, without the empty line)
// of the latest request received on the calling thread whose request line is
// `request_line`; empty when it is not found.
std::string raw_request_head(const std::string& request_line);

}  // namespace refsvc
