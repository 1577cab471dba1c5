// How long this process has been running, from the operating system's own record of its
// start, so that the time before main (loading the program and its libraries) counts too.
#pragma once

namespace shell {

// Milliseconds since this process started; negative when the platform cannot tell.
double process_age_ms();

}  // namespace shell
