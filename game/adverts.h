#pragma once
// Interstitial adverts offered by buttons: the start button of the selection phase and the buttons
// of the outcome panels. Each component asks for one advert before its first frame; its buttons
// show it if it has loaded and do their own work at once, never waiting for the advert.
#include "engine/ads/ad_service.h"
#include "engine/core/component.h"

#include <string>
#include <string_view>

// The advert half of StartButton and Retryad.
class InterstitialAdvert {
 public:
  engine::AdHandle interstitialAd;  // set only by the load callback
  std::string adUnitId;

 protected:
  // The unit id defaults to the build's setting under this key.
  explicit InterstitialAdvert(std::string_view unit_id_setting);
  // Initialises the service, drops an advert already held and asks for a new one; the callback
  // keeps it only when it loaded and its component still exists.
  void request_interstitial(engine::Component& owner);
  // Shows the advert if it is set and the service can show it.
  void offer_interstitial();
};

// Ends the selection phase of a driving level.
class StartButton : public engine::Component, public InterstitialAdvert {
 public:
  COMPONENT(StartButton)
  engine::Ref<engine::SceneObject> Maincamera;
  engine::Ref<engine::SceneObject> drivecanvas;
  engine::Ref<engine::SceneObject> selectoncanvas;
  engine::Ref<engine::SceneObject> selectioncamera;
  FIELDS(Maincamera, drivecanvas, selectoncanvas, selectioncamera, adUnitId)

  StartButton();
  void on_start() override;
  void onstartpressed();
  METHODS(onstartpressed)
};

// The buttons of the outcome panels: each offers the advert, then loads its scene.
class Retryad : public engine::Component, public InterstitialAdvert {
 public:
  COMPONENT(Retryad)
  FIELDS(adUnitId)

  Retryad();
  void on_start() override;

  void Home();
  void Levels();
  void Retry();
  void NextLevel();
  void RetryB();
  void NextLevelB();
  void RetryC();
  void NextLevelC();
  void RetryD();
  void NextLevelD();
  void RetryE();
  void NextLevelE();
  void RetryF();
  void NextLevelF();
  void RetryG();
  void NextLevelG();
  void RetryH();
  void NextLevelH();
  void RetryI();
  void NextLevelI();
  void RetryJ();
  void NextLevelJ();
  void RetryK();
  void NextLevelK();
  void RetryL();
  void NextLevelL();
  void RetryM();
  void NextLevelM();
  void RetryN();
  void NextLevelN();
  void RetryO();
  void NextLevelO();
  METHODS(Home, Levels, Retry, NextLevel, RetryB, NextLevelB, RetryC, NextLevelC, RetryD, NextLevelD, RetryE,
          NextLevelE, RetryF, NextLevelF, RetryG, NextLevelG, RetryH, NextLevelH, RetryI, NextLevelI, RetryJ,
          NextLevelJ, RetryK, NextLevelK, RetryL, NextLevelL, RetryM, NextLevelM, RetryN, NextLevelN, RetryO,
          NextLevelO)

 private:
  void offer_then_load(int build_index);
};
