#pragma once
// Which outcome panel went live first: the panels are the ones the bus's outcome components
// switch (the success panel of Ontrigerstayy, the failure panel of twosceneload).
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace app {

class OutcomeWatch {
 public:
  // Called after each frame.
  void sample(engine::World& world);
  const std::string& outcome() const { return outcome_; }
  std::optional<double> decided_at() const { return decided_at_; }

 private:
  std::string outcome_ = "none";
  std::optional<double> decided_at_;
};

}  // namespace app
