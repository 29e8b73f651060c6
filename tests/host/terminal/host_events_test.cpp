/*
 * Pins down when calls into HostEvents reach serviceEvents: each one does until a flag is watched,
 * and afterwards only while that flag is set.
 */
#include "host/terminal/host_events.h"

#include <gtest/gtest.h>

#include <atomic>

#include "host_fakes.h"

namespace tarvelin::host {
namespace {

using namespace tarvelin::host::testing;

TEST(HostEvents, WithoutAFlagEveryCallActsOnEvents) {
  FakeEvents events;
  events.enterCall();
  events.enterCall();
  events.serviceEventsIfAny();
  // Both entries and the explicit check are serviced, 2 + 1 = 3, but only enterCall adds to the
  // activity count.
  EXPECT_EQ(events.serviced, 3);
  EXPECT_EQ(events.activity(), 2u);
}

TEST(HostEvents, AWatchedFlagDecidesWhetherACallActsOnEvents) {
  FakeEvents events;
  std::atomic<bool> pending{false};
  events.watch(pending);
  events.enterCall();
  events.serviceEventsIfAny();
  EXPECT_FALSE(events.eventsPending());
  EXPECT_EQ(events.serviced, 0);
  // Every call counts as activity whether or not it had anything to act on.
  EXPECT_EQ(events.activity(), 1u);
  pending = true;
  EXPECT_TRUE(events.eventsPending());
  events.enterCall();
  events.serviceEventsIfAny();
  // Nothing lowers the flag between the two calls, so both act.
  EXPECT_EQ(events.serviced, 2);
  EXPECT_EQ(events.activity(), 2u);
}

}  // namespace
}  // namespace tarvelin::host
