/*
 * Checks the tray registry through update_tray_tooltip, using a fake backend that records the
 * shown text or fails on demand.
 */
#include "platform/tray/tray.h"

#include <gtest/gtest.h>

#include "host/app/tray_command.h"

namespace zsw::platform {
namespace {

// shown points at the test's string; fails makes every set_tooltip return an error without writing
// to it.
struct FakeBackend : TrayBackend {
  std::string* shown;
  bool fails;
  FakeBackend(std::string* s, bool f) : shown(s), fails(f) {}
  Status set_tooltip(const std::string& text) override {
    if (fails) return Error{"indicator gone"};
    *shown = text;
    return ok_status();
  }
};

TEST(Tray, UpdateTooltipReplacesTheWholeText) {
  // Before create_tray no icon exists, so the update yields null and tray_tooltip stays nullopt.
  EXPECT_TRUE(update_tray_tooltip("no tray yet")->is_null());  // absent: null, nothing changes
  EXPECT_FALSE(tray_tooltip("main-tray"));
  std::string shown;
  ASSERT_TRUE(create_tray("main-tray", "Zumi Switchyard\nSavings: $0.00", std::make_unique<FakeBackend>(&shown, false)).ok());
  EXPECT_EQ(*tray_tooltip("main-tray"), "Zumi Switchyard\nSavings: $0.00");
  EXPECT_TRUE(update_tray_tooltip("Zumi Switchyard\nSavings: $1.25")->is_null());
  EXPECT_EQ(*tray_tooltip("main-tray"), "Zumi Switchyard\nSavings: $1.25");
  EXPECT_EQ(shown, "Zumi Switchyard\nSavings: $1.25");
  // An empty text is stored as it is, not treated as absent.
  EXPECT_TRUE(update_tray_tooltip("")->is_null());
  EXPECT_EQ(*tray_tooltip("main-tray"), "");
}

TEST(Tray, BackendFailureIsTheCommandsError) {
  std::string shown;
  // create_tray replaces the icon the previous test registered under the same id.
  ASSERT_TRUE(create_tray("main-tray", "a", std::make_unique<FakeBackend>(&shown, true)).ok());
  auto r = update_tray_tooltip("b");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "indicator gone");
  // The failed update keeps the earlier tooltip "a".
  EXPECT_EQ(*tray_tooltip("main-tray"), "a");
}

}  // namespace
}  // namespace zsw::platform
