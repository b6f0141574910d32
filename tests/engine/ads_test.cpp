// The advertising service: the local provider's delayed, queued loads and one-shot adverts, the
// settings it is made from, and the link opener's refusal of anything but a web address.
#include "engine/ads/ad_system.h"
#include "engine/ads/local_ad_provider.h"
#include "engine/core/external_link.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/resources.h"
#include "engine/scene/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::AdHandle;
using engine::LocalAdProvider;
using engine::LogCapture;

// What a load callback received. The count lets a test tell an answer that never came from one
// that came twice, since the handle and error only show the latest.
struct Delivery {
  int calls = 0;
  AdHandle advert;
  bool error = false;
};

// The callback holds d by reference, so the Delivery must live for as long as the provider may
// still answer the load.
engine::AdLoadCallback record(Delivery& d) {
  return [&d](AdHandle advert, std::optional<engine::AdError> error) {
    ++d.calls;
    d.advert = advert;
    d.error = error.has_value();
  };
}

TEST(LocalAdProvider, DeliversALoadOnTheFirstUpdatePastTheDelayNeverDuringTheCall) {
  // The values are application id, load delay in seconds and failure rate. With a delay of 0.5,
  // the first update leaves 0.2 s to wait and the second brings the total to 0.6.
  LocalAdProvider ads({"app", 0.5f, 0.0f});
  Delivery d;
  ads.load_interstitial("unit", ads.build_request(), record(d));
  EXPECT_EQ(d.calls, 0);
  ads.update(0.3f);
  EXPECT_EQ(d.calls, 0);
  ads.update(0.3f);
  // Stops the test if nothing was delivered, as the handle checks below would then be about an
  // empty Delivery.
  ASSERT_EQ(d.calls, 1);
  EXPECT_TRUE(d.advert);
  EXPECT_FALSE(d.error);
  EXPECT_TRUE(ads.can_show(d.advert));

  // Even without a delay the answer waits for the frame loop.
  LocalAdProvider instant({"app", 0.0f, 0.0f});
  Delivery e;
  instant.load_interstitial("unit", {}, record(e));
  EXPECT_EQ(e.calls, 0);
  instant.update(0.0f);
  EXPECT_EQ(e.calls, 1);
}

TEST(LocalAdProvider, AFailedLoadGivesAnErrorAndNoAdvert) {
  // A failure rate of 1.0 makes every load fail, so the result does not depend on chance.
  LocalAdProvider ads({"app", 0.0f, 1.0f});
  Delivery d;
  ads.load_interstitial("unit", {}, record(d));
  ads.update(0.1f);
  ASSERT_EQ(d.calls, 1);
  EXPECT_TRUE(d.error);
  EXPECT_FALSE(d.advert);
  EXPECT_FALSE(ads.can_show(d.advert));
  ads.update(5.0f);
  EXPECT_EQ(d.calls, 1);  // no retry
}

TEST(LocalAdProvider, AnAdvertShowsOnceWithOneImpressionAndKeepsItsHandle) {
  LocalAdProvider ads({"app", 0.0f, 0.0f});
  Delivery d;
  ads.load_interstitial("end-unit", {}, record(d));
  ads.update(0.0f);
  LogCapture log;
  ads.show(d.advert);
  EXPECT_EQ(log.count_containing("advert: impression end-unit"), 1);
  EXPECT_FALSE(ads.can_show(d.advert));
  // Showing a spent advert again must be harmless: the impression count below stays at one.
  ads.show(d.advert);
  EXPECT_EQ(log.count_containing("impression"), 1);
  ads.destroy(d.advert);
  EXPECT_FALSE(ads.can_show(d.advert));
}

TEST(LocalAdProvider, ASceneUnloadDropsPendingLoadsAndAdvertsNotOnScreen) {
  LocalAdProvider ads({"app", 0.5f, 0.0f});
  Delivery pending, loaded;
  ads.load_interstitial("a", {}, record(loaded));
  ads.update(0.5f);
  // Requested after the update, so "b" still has its whole delay ahead when the scene unloads.
  ads.load_interstitial("b", {}, record(pending));
  ads.scene_unloaded();
  // Twice the delay of "b", so zero calls means that the load was dropped and not merely late.
  ads.update(1.0f);
  EXPECT_EQ(pending.calls, 0);
  EXPECT_FALSE(ads.can_show(loaded.advert));
}

TEST(LocalAdProvider, InAWindowTheAdvertStaysOnScreenUntilClosedAcrossASceneLoad) {
  LocalAdProvider ads({"app", 0.0f, 0.0f});
  // With a panel, a shown advert occupies the screen until close(), which is what makes
  // on_screen() worth asking here.
  ads.set_presents_panel(true);
  Delivery first, second;
  ads.load_interstitial("start", {}, record(first));
  ads.load_interstitial("end", {}, record(second));
  ads.update(0.0f);
  ads.show(first.advert);
  EXPECT_EQ(ads.on_screen(), "start");
  EXPECT_FALSE(ads.can_show(second.advert));  // one advert on screen at a time
  // Unloading discards adverts that are not showing, but the one on screen has to survive it.
  ads.scene_unloaded();
  EXPECT_EQ(ads.on_screen(), "start");
  ads.close();
  EXPECT_EQ(ads.on_screen(), std::nullopt);
}

// A content directory holding only a settings.json, removed again by the destructor. Declare it
// before the World that reads it, so that it is destroyed after that World.
struct TempContent {
  std::filesystem::path dir;
  explicit TempContent(const std::string& settings) {
    static int count = 0;
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for several instances within one process.
    dir = std::filesystem::temp_directory_path() /
          ("busgame_ads_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before anything reads it.
    std::ofstream(dir / "settings.json") << settings;
  }
  ~TempContent() { std::filesystem::remove_all(dir); }
};

TEST(AdSystem, MakesTheLocalProviderFromTheSettingsAndDeliversFromTheFrameLoop) {
  TempContent content(R"({"ads": {"application_id": "app-7",
                                  "local_provider": {"load_delay_seconds": 0.25, "failure_rate": 0.0}}})");
  engine::World world;
  // Has to come before AdSystem is asked for, because the provider is made from the settings found
  // in this directory.
  world.service<engine::Resources>().set_content_dir(content.dir.string());
  auto& system = world.service<engine::AdSystem>();
  ASSERT_NE(system.local_provider(), nullptr);
  EXPECT_EQ(system.local_provider()->settings().application_id, "app-7");
  EXPECT_FLOAT_EQ(system.local_provider()->settings().load_delay_seconds, 0.25f);

  Delivery d;
  engine::ad_service().load_interstitial("unit", {}, record(d));
  // Two frames add up to 0.2 s, short of the 0.25 s delay; the third reaches 0.3 s and delivers.
  // Nothing calls update() by hand here.
  world.run_frame(0.1f);
  world.run_frame(0.1f);
  EXPECT_EQ(d.calls, 0);
  world.run_frame(0.1f);
  EXPECT_EQ(d.calls, 1);
}

TEST(Settings, MissingOrMistypedValuesFallBackWithOneWarningEach) {
  TempContent content(R"({"links": {"open_in_browser": true, "privacy_policy": "https://example.com/p"}})");
  engine::World world;
  world.service<engine::Resources>().set_content_dir(content.dir.string());
  auto& settings = world.service<engine::Settings>();
  LogCapture log;
  EXPECT_EQ(settings.text("links/privacy_policy"), "https://example.com/p");
  EXPECT_TRUE(settings.flag("links/open_in_browser", false));
  EXPECT_EQ(settings.text("links/video_channel", "none"), "none");
  EXPECT_EQ(settings.text("links/video_channel", "none"), "none");
  // The value exists but is text, so asking for a number gives the fallback, just as a missing
  // value does.
  EXPECT_DOUBLE_EQ(settings.number("links/privacy_policy", 3.0), 3.0);
  // One warning for the missing video_channel, although it was read twice, and one for the address
  // read as a number.
  EXPECT_EQ(log.count(engine::LogLevel::warning), 2);
}

TEST(ExternalLink, OnlyWebAddressesReachTheOpener) {
  std::vector<std::string> opened;
  engine::set_link_opener([&](const std::string& address) { opened.push_back(address); });
  LogCapture log;
  // Eight refusals: empty, no scheme, a file, an option, no host, a space in the host, a line
  // break before an option, and a script. Each adds one warning to the total checked below.
  for (const std::string bad : {"", "example.com", "file:///etc/passwd", "-h", "https://", "https://a b",
                                "https://example.com/\n--help", "javascript:alert(1)"})
    engine::open_external_link(bad);
  engine::open_external_link("https://example.com/privacy?x=1&y=2");
  engine::open_external_link("http://example.com");
  // The opener refers to the local vector, so it must be removed before this test returns.
  engine::set_link_opener({});
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/privacy?x=1&y=2", "http://example.com"}));
  EXPECT_EQ(log.count(engine::LogLevel::warning), 8);
}

TEST(ExternalLink, TheDesktopOpenerOnlyLogsWithoutADisplay) {
  std::vector<std::pair<std::string, std::string>> saved;
  // The values are copied into strings because the pointers from getenv may not outlast the
  // unsetenv calls. A variable that was not set is not saved, and so stays unset afterwards.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  LogCapture log;
  // Calls the desktop opener directly, leaving the installed link opener alone.
  engine::xdg_open_link_opener()("https://example.com/privacy-policy");
  // Restored before the check, so that later tests in this process see the environment they
  // started with.
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_TRUE(log.contains("no display"));
}

}  // namespace
