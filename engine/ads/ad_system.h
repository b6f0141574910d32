#pragma once
// The world's advertising service: it holds the provider, drives its callbacks from the frame
// loop and tells it when a scene is gone. The provider is the local one, made from the content's
// settings ("ads/application_id", "ads/local_provider/load_delay_seconds" and
// "ads/local_provider/failure_rate"), unless another one is installed.
#include "engine/ads/ad_service.h"
#include "engine/core/service.h"

#include <memory>

namespace engine {

class LocalAdProvider;

class AdSystem : public Service {
 public:
  using Service::Service;

  AdService& provider();
  void install(std::unique_ptr<AdService> provider);
  // The local provider, for the window's advert panel; null when another one is installed.
  LocalAdProvider* local_provider();

  void begin_frame(float dt) override;
  void scene_unloaded() override;

 private:
  std::unique_ptr<AdService> provider_;
};

// The current world's advertising service.
AdService& ad_service();

}  // namespace engine
