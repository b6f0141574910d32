#pragma once
// What the game asks of an advertising provider: initialise, build a request, load an interstitial
// for a unit id, ask whether it can be shown, show it, destroy it. Callbacks always come later, on
// the main thread, from the frame loop (AdSystem), never from inside the call that asked.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// A loaded advert; empty when none.
struct AdHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const AdHandle&) const = default;
};

// Targeting options of a load; the game always sends an empty one.
struct AdRequest {};

struct AdError {
  std::string message;
};

// Receives the advert, or an empty handle and the error.
using AdLoadCallback = std::function<void(AdHandle advert, std::optional<AdError> error)>;

class AdService {
 public:
  virtual ~AdService() = default;

  virtual void initialise(std::function<void()> on_complete) = 0;
  AdRequest build_request() const { return {}; }
  // One attempt, no retry; the callback comes from a later frame.
  virtual void load_interstitial(const std::string& unit_id, const AdRequest& request, AdLoadCallback on_loaded) = 0;
  virtual bool can_show(AdHandle advert) const = 0;
  // Puts the advert on screen and returns at once; the handle stays valid until destroyed.
  virtual void show(AdHandle advert) = 0;
  virtual void destroy(AdHandle advert) = 0;

  // Frame loop side: advance by the frame time and deliver what is due.
  virtual void update(float dt) = 0;
  // The scene's requesters are gone: drop their pending loads and adverts not on screen.
  virtual void scene_unloaded() = 0;
};

}  // namespace engine
