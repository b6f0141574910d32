/*
 * Simulates adverts on a clock of its own. Requests only queue up; update() advances the clock,
 * settles the loads that are due and runs the callbacks. Each successful load enters an advert
 * under a fresh id in a map that showing and destroying then consult.
 */
#include "engine/ads/local_ad_provider.h"

#include "engine/core/dispatch.h"
#include "engine/core/log.h"

#include <algorithm>
#include <utility>

namespace engine {

LocalAdProvider::LocalAdProvider(LocalAdSettings settings, unsigned seed)
    : settings_(std::move(settings)), random_(seed) {}

void LocalAdProvider::initialise(std::function<void()> on_complete) {
  if (!initialised_) log_info("advert: local provider for application {}", settings_.application_id);
  initialised_ = true;
  // A repeated call logs nothing more, but its callback is still queued and run.
  if (on_complete) pending_initialise_.push_back(std::move(on_complete));
}

void LocalAdProvider::load_interstitial(const std::string& unit_id, const AdRequest&, AdLoadCallback on_loaded) {
  pending_loads_.push_back({clock_ + settings_.load_delay_seconds, unit_id, std::move(on_loaded)});
}

bool LocalAdProvider::fails() {
  // The draw lies in [0, 1) and the comparison is strict, so rate 0 never fails and rate 1 always
  // does.
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < settings_.failure_rate;
}

void LocalAdProvider::update(float dt) {
  clock_ += dt;
  // Callbacks may ask again; what they ask waits for a later frame.
  std::vector<std::function<void()>> initialised = std::exchange(pending_initialise_, {});
  for (auto& done : initialised) guarded_call("AdService", "initialise callback", done);

  std::vector<PendingLoad> due;
  // The stable partition keeps due loads in request order, and the small tolerance absorbs
  // rounding in the summed clock. Due loads leave the queue before callbacks run, because a
  // callback may push a new load onto it.
  auto not_due = std::stable_partition(pending_loads_.begin(), pending_loads_.end(),
                                       [&](const PendingLoad& p) { return p.due <= clock_ + 1e-9; });
  std::move(pending_loads_.begin(), not_due, std::back_inserter(due));
  pending_loads_.erase(pending_loads_.begin(), not_due);

  for (PendingLoad& load : due) {
    AdHandle advert;
    std::optional<AdError> error;
    if (fails()) {
      error = AdError{"no advert available (local provider failure)"};
      log_info("advert: {} failed to load", load.unit_id);
    } else {
      advert = AdHandle{next_id_++};
      // Entered before the callback runs, so the callback can already show the advert.
      adverts_[advert.id] = Advert{load.unit_id};
      log_debug("advert: {} loaded", load.unit_id);
    }
    if (load.on_loaded) guarded_call("AdService", "load callback", [&] { load.on_loaded(advert, error); });
  }
}

bool LocalAdProvider::can_show(AdHandle advert) const {
  auto it = adverts_.find(advert.id);
  return it != adverts_.end() && !it->second.shown && !on_screen_;
}

void LocalAdProvider::show(AdHandle advert) {
  if (!can_show(advert)) {
    log_warning("advert: {} cannot be shown", advert.id);
    return;
  }
  // can_show() has proved that the id exists, so this lookup inserts nothing.
  Advert& shown = adverts_[advert.id];
  shown.shown = true;
  log_info("advert: impression {}", shown.unit_id);
  // Without a panel nothing occupies the screen, and another advert can be shown at once.
  if (presents_panel_) on_screen_ = advert;
}

void LocalAdProvider::destroy(AdHandle advert) {
  adverts_.erase(advert.id);
  // on_screen() looks the id up with at(), which throws for an erased entry, so both must go
  // together.
  if (on_screen_ == advert) on_screen_.reset();
}

std::optional<std::string> LocalAdProvider::on_screen() const {
  if (!on_screen_) return std::nullopt;
  return adverts_.at(on_screen_->id).unit_id;
}

void LocalAdProvider::close() { on_screen_.reset(); }

void LocalAdProvider::scene_unloaded() {
  pending_initialise_.clear();
  pending_loads_.clear();
  // The advert on screen survives the unload because on_screen() still needs its entry.
  std::erase_if(adverts_, [&](const auto& entry) { return !(on_screen_ && on_screen_->id == entry.first); });
}

}  // namespace engine
