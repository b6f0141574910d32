/*
 * Requests an interstitial when a component starts and shows it when one of its buttons is
 * pressed. StartButton and Retryad share the request and offer steps of InterstitialAdvert. The
 * load callback stores the handle; until then an offer does nothing, and the button's own work
 * goes ahead either way.
 */
#include "game/adverts.h"

#include "engine/ads/ad_system.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/settings.h"

REGISTER_COMPONENT(StartButton);
REGISTER_COMPONENT(Retryad);

// The setting is looked up once, at construction; adUnitId is read again only when on_start makes
// the request, so a value assigned in between is the one used.
InterstitialAdvert::InterstitialAdvert(std::string_view unit_id_setting)
    : adUnitId(engine::setting_text(unit_id_setting)) {}

void InterstitialAdvert::request_interstitial(engine::Component& owner) {
  engine::AdService& ads = engine::ad_service();
  ads.initialise([] {});
  // Clears the handle before loading, so an offer made while the new advert loads finds nothing to
  // show.
  if (interstitialAd) {
    ads.destroy(interstitialAd);
    interstitialAd = {};
  }
  const engine::AdRequest request = ads.build_request();
  // The callback can come after the component is gone, so it checks the reference before touching
  // `this`. Both callers pass *this as owner, which makes the two lifetimes the same.
  ads.load_interstitial(adUnitId, request,
                        [this, alive = engine::Ref<engine::Component>(owner)](engine::AdHandle advert,
                                                                              std::optional<engine::AdError> error) {
                          if (alive && advert && !error) interstitialAd = advert;
                        });
}

void InterstitialAdvert::offer_interstitial() {
  engine::AdService& ads = engine::ad_service();
  if (interstitialAd && ads.can_show(interstitialAd)) ads.show(interstitialAd);
}

StartButton::StartButton() : InterstitialAdvert("ads/start_button_unit_id") {}

void StartButton::on_start() { request_interstitial(*this); }

// Switches the driving objects on before the selection ones off, so both sets are briefly active
// rather than neither.
void StartButton::onstartpressed() {
  Maincamera->set_active(true);
  drivecanvas->set_active(true);
  selectoncanvas->set_active(false);
  selectioncamera->set_active(false);
  offer_interstitial();
}

Retryad::Retryad() : InterstitialAdvert("ads/end_of_level_unit_id") {}

void Retryad::on_start() { request_interstitial(*this); }

// The load is requested whether or not an advert was shown.
void Retryad::offer_then_load(int build_index) {
  offer_interstitial();
  world().request_load(build_index);
}

// The unlettered pair serves level A (build index 2), the lettered pairs levels B to O (3 to 16);
// the last level's "next" goes back to level A.
void Retryad::Home() { offer_then_load(0); }
void Retryad::Levels() { offer_then_load(1); }
void Retryad::Retry() { offer_then_load(2); }
void Retryad::NextLevel() { offer_then_load(3); }
// A lettered Retry loads the same index as the NextLevel of the level before: NextLevel and RetryB
// both load 3, NextLevelB and RetryC both 4.
void Retryad::RetryB() { offer_then_load(3); }
void Retryad::NextLevelB() { offer_then_load(4); }
void Retryad::RetryC() { offer_then_load(4); }
void Retryad::NextLevelC() { offer_then_load(5); }
void Retryad::RetryD() { offer_then_load(5); }
void Retryad::NextLevelD() { offer_then_load(6); }
void Retryad::RetryE() { offer_then_load(6); }
void Retryad::NextLevelE() { offer_then_load(7); }
void Retryad::RetryF() { offer_then_load(7); }
void Retryad::NextLevelF() { offer_then_load(8); }
void Retryad::RetryG() { offer_then_load(8); }
void Retryad::NextLevelG() { offer_then_load(9); }
void Retryad::RetryH() { offer_then_load(9); }
void Retryad::NextLevelH() { offer_then_load(10); }
void Retryad::RetryI() { offer_then_load(10); }
void Retryad::NextLevelI() { offer_then_load(11); }
void Retryad::RetryJ() { offer_then_load(11); }
void Retryad::NextLevelJ() { offer_then_load(12); }
void Retryad::RetryK() { offer_then_load(12); }
void Retryad::NextLevelK() { offer_then_load(13); }
void Retryad::RetryL() { offer_then_load(13); }
void Retryad::NextLevelL() { offer_then_load(14); }
void Retryad::RetryM() { offer_then_load(14); }
void Retryad::NextLevelM() { offer_then_load(15); }
void Retryad::RetryN() { offer_then_load(15); }
void Retryad::NextLevelN() { offer_then_load(16); }
void Retryad::RetryO() { offer_then_load(16); }
void Retryad::NextLevelO() { offer_then_load(2); }
