// Two small behaviours for the demo scene, so that a headless run shows the frame loop at work.
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Turns its object about the vertical axis.
class Spinner : public Component {
 public:
  COMPONENT(Spinner)
  float degrees_per_second = 90.0f;
  FIELDS(degrees_per_second)

  void tick() override { transform().rotate({0.0f, degrees_per_second * frame_time(), 0.0f}); }
};

// Logs a count every `interval` game seconds.
class Blinker : public Component {
 public:
  COMPONENT(Blinker)
  float interval = 1.0f;
  FIELDS(interval)
  METHODS(blink)

  void on_start() override { invoke_repeating("blink", interval, interval); }
  void blink() { log_info("{} blink {}", object().name(), ++count_); }

 private:
  int count_ = 0;
};

REGISTER_COMPONENT(Spinner);
REGISTER_COMPONENT(Blinker);

}  // namespace
}  // namespace engine
