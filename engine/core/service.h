#pragma once
// An engine system that joins the frame loop (physics, UI, animation, rendering, audio). The world
// creates each service on first use and calls its hooks at their places in the frame.
namespace engine {

class World;

class Service {
 public:
  explicit Service(World& world) : world_(world) {}
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  virtual ~Service() = default;

  World& world() const { return world_; }

  virtual void begin_frame(float /*dt*/) {}
  // After the components' fixed ticks of one fixed step: the physics step and its contacts.
  virtual void fixed_step(float /*step*/) {}
  // Before the ticks: UI events.
  virtual void before_tick() {}
  // After the ticks and due calls: animation and the IK pass.
  virtual void animate(float /*dt*/) {}
  // Last in the frame: visibility, drawing, sound.
  virtual void end_frame() {}
  // The scene's objects are gone; drop what refers to them.
  virtual void scene_unloaded() {}

 private:
  World& world_;
};

}  // namespace engine
