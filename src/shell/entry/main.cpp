// Program entry: the application with its clean-up and message loop around the sign-in
// window, whose opening sequence runs before the loop starts.
#include "account/captcha_request.h"
#include "account/gui/sign_in_window.h"
#include "shell/gui/application.h"

int main(int argc, char** argv) {
  // The first request of the sign-in window overlaps the start of the windowing system.
  account::prefetch_login_captcha();
  return shell::run_application(argc, argv, [] {
    auto* window = new account::SignInWindow();
    window->open();
  });
}
