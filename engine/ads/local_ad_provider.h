#pragma once
// The provider of desktop and headless builds. A load succeeds after a set delay or fails at a set
// rate; an advert can be shown once. Showing logs one impression line. In a window the advert then
// stays on screen until the window's close button calls close(): the window draws a full-screen
// panel while on_screen() has a value (set_presents_panel(true) turns that on).
#include "engine/ads/ad_service.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace engine {

struct LocalAdSettings {
  std::string application_id;
  float load_delay_seconds = 1.0f;
  float failure_rate = 0.0f;  // 0 never fails, 1 always
};

class LocalAdProvider : public AdService {
 public:
  explicit LocalAdProvider(LocalAdSettings settings, unsigned seed = 1);

  void initialise(std::function<void()> on_complete) override;
  void load_interstitial(const std::string& unit_id, const AdRequest& request, AdLoadCallback on_loaded) override;
  bool can_show(AdHandle advert) const override;
  void show(AdHandle advert) override;
  void destroy(AdHandle advert) override;
  void update(float dt) override;
  void scene_unloaded() override;

  const LocalAdSettings& settings() const { return settings_; }

  // The window's hook: while it presents panels, a shown advert stays on screen until close().
  void set_presents_panel(bool presents) { presents_panel_ = presents; }
  // The unit id of the advert on screen, if any.
  std::optional<std::string> on_screen() const;
  void close();

 private:
  struct PendingLoad {
    double due;
    std::string unit_id;
    AdLoadCallback on_loaded;
  };
  struct Advert {
    std::string unit_id;
    bool shown = false;
  };
  bool fails();

  LocalAdSettings settings_;
  std::mt19937 random_;
  double clock_ = 0.0;
  bool initialised_ = false;
  std::vector<std::function<void()>> pending_initialise_;
  std::vector<PendingLoad> pending_loads_;
  std::map<std::uint64_t, Advert> adverts_;
  std::uint64_t next_id_ = 1;
  std::optional<AdHandle> on_screen_;
  bool presents_panel_ = false;
};

}  // namespace engine
