// Opening the service connection ahead of a rewrite: when it is due, and that the request
// after it goes over the connection it opened, through a relay that counts connections and
// can cut them as a service cuts idle ones.
#include "web/connection_warmup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/delay_proxy.h"
#include "support/reference_service.h"
#include "support/test_files.h"
#include "web/service_api.h"
#include "web/web_request.h"

namespace {

using web::service::kWarmUpAfterIdle;
using web::service::WarmUpSchedule;

TEST(WarmUpSchedule, IsDueFirstThenOnlyAfterAQuietSpell) {
  const auto start = WarmUpSchedule::Clock::now();
  const auto just_short = kWarmUpAfterIdle - std::chrono::milliseconds(1);
  WarmUpSchedule schedule;
  EXPECT_TRUE(schedule.due(start)) << "nothing sent yet";
  schedule.exchanged(start);
  EXPECT_FALSE(schedule.due(start));
  EXPECT_FALSE(schedule.due(start + just_short));
  EXPECT_TRUE(schedule.due(start + kWarmUpAfterIdle));
  schedule.exchanged(start + just_short);  // a rewrite sent meanwhile counts
  EXPECT_FALSE(schedule.due(start + kWarmUpAfterIdle));
  EXPECT_TRUE(schedule.due(start + just_short + kWarmUpAfterIdle));
}

int status_of_home_page() {
  int status = 0;
  web::WebRequestOptions options;
  options.status_code = &status;
  web::web_request(web::service::home_page(), options);
  return status;
}

TEST(WarmUpConnection, LeavesAConnectionTheNextRequestTakes) {
  testsupport::ReferenceService service;
  testsupport::DelayProxy relay(service.https_port(), std::chrono::milliseconds(5));
  web::service::override_origin_for_testing("https://127.0.0.1:" + std::to_string(relay.port()));

  ASSERT_TRUE(web::service::warm_up_connection());
  EXPECT_EQ(relay.connections_made(), 1);
  EXPECT_EQ(status_of_home_page(), 200);
  EXPECT_EQ(relay.connections_made(), 1) << "the request went over the connection opened ahead";

  // The service cuts the idle connection: the next warm-up opens a new one, which the
  // request after it takes.
  relay.cut_all();
  ASSERT_TRUE(web::service::warm_up_connection());
  EXPECT_EQ(relay.connections_made(), 2);
  EXPECT_EQ(status_of_home_page(), 200);
  EXPECT_EQ(relay.connections_made(), 2);
}

TEST(WarmUpConnection, SaysWhenNoServiceAnswered) {
  const int port = testsupport::closed_port();
  web::service::override_origin_for_testing("https://127.0.0.1:" + std::to_string(port));
  EXPECT_FALSE(web::service::warm_up_connection());
}

}  // namespace
