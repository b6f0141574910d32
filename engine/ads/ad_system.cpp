/*
 * Builds the advertising provider on demand: the first request for one makes a local provider from
 * the world's settings, unless install() has already put another in place. Frame updates and scene
 * unloads reach only a provider that exists, so they never create one.
 */
#include "engine/ads/ad_system.h"

#include "engine/ads/local_ad_provider.h"
#include "engine/core/world.h"
#include "engine/scene/settings.h"

#include <algorithm>

namespace engine {

AdService& AdSystem::provider() {
  if (!provider_) {
    Settings& settings = world().service<Settings>();
    LocalAdSettings local;
    local.application_id = settings.text("ads/application_id");
    // Out-of-range settings are pulled in: a delay of -2 becomes 0, a failure rate of 1.5 becomes
    // 1.
    local.load_delay_seconds = static_cast<float>(
        std::max(0.0, settings.number("ads/local_provider/load_delay_seconds", local.load_delay_seconds)));
    local.failure_rate = static_cast<float>(
        std::clamp(settings.number("ads/local_provider/failure_rate", local.failure_rate), 0.0, 1.0));
    provider_ = std::make_unique<LocalAdProvider>(std::move(local));
  }
  return *provider_;
}

// The previous provider is destroyed here, so references taken from provider() earlier end with
// it.
void AdSystem::install(std::unique_ptr<AdService> provider) { provider_ = std::move(provider); }

LocalAdProvider* AdSystem::local_provider() { return dynamic_cast<LocalAdProvider*>(&provider()); }

void AdSystem::begin_frame(float dt) {
  if (provider_) provider_->update(dt);
}

void AdSystem::scene_unloaded() {
  if (provider_) provider_->scene_unloaded();
}

AdService& ad_service() { return world().service<AdSystem>().provider(); }

}  // namespace engine
