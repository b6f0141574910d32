// The wheel solver on its own: friction curves, and a car on raw Bullet stepped with different
// internal sub-step counts.
#include "engine/physics/wheel_settings.h"
#include "engine/physics/wheel_solver.h"

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using engine::friction_at;
using engine::WheelFrictionCurve;
using engine::WheelModel;

// Checks the friction function by itself, then the whole wheel solver on a bare Bullet car. The
// curve tests compare friction_at with values worked out by hand and feed it broken parameters.
// The car test builds a RawCar and steps it with run; Bullet then calls pre_tick before every
// sub-step, which casts the wheel rays and lets solve_wheels act on the body. Torques and brakes
// are plain wheel fields, written between runs and read by the solver through pointers.
TEST(PhysicsWheelCurve, RisesToTheExtremumEasesToTheAsymptoteAndStaysFlat) {
  // Extremum slip and value, asymptote slip and value, then a factor on the result. Up to the
  // extremum the expected values follow t(2 - t) with t = slip / 0.4: slip 0.2 gives 0.75 · 2 =
  // 1.5. Slip 0.6 lies midway between 1 and 0.5, so again 0.75 · 2.
  const WheelFrictionCurve curve{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
  struct Case {
    float slip, value;
  } cases[] = {
      {0, 0}, {0.2f, 1.5f}, {-0.2f, 1.5f}, {0.4f, 2}, {0.6f, 1.5f}, {0.8f, 1}, {1, 1}, {50, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(friction_at(curve, c.slip), c.value, 1e-5) << "slip " << c.slip;
  // No kink at the extremum: the slope is zero from both sides.
  EXPECT_NEAR(friction_at(curve, 0.399f), friction_at(curve, 0.401f), 1e-4);
}

TEST(PhysicsWheelCurve, StaysFiniteForAnyValues) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    WheelFrictionCurve curve;
    // A negative number means no exact value is expected, only a finite, non-negative one.
    float at_half;  // the value at slip 0.5
  } cases[] = {
      {{0.8f, 1.2f, 0.3f, 0.6f, 1}, 1.2f * (0.625f * 1.375f)},  // asymptote slip below the extremum: holds it
      {{1, 1, 1, 1, 1}, 0.75f},                                // all ones
      {{0, 1, 0, 0.5f, 1}, 1},                                  // zero slips: the extremum value at once
      {{-1, -1, -1, -1, -1}, 0},                                // negatives count as zero
      {{0.4f, inf, 0.8f, nan, 1}, -1},                          // only finiteness is asked
      {{nan, 1, inf, 1, inf}, -1},
  };
  for (const Case& c : cases) {
    for (float slip : {0.0f, 0.5f, 1.0f, -3.0f, inf, nan}) {
      const float value = friction_at(c.curve, slip);
      EXPECT_TRUE(std::isfinite(value)) << "slip " << slip;
      EXPECT_GE(value, 0) << "slip " << slip;
    }
    if (c.at_half >= 0) {
      EXPECT_NEAR(friction_at(c.curve, 0.5f), c.at_half, 1e-5);
    }
  }
  // Beyond its extremum the drift curve holds the extremum value.
  EXPECT_NEAR(friction_at({0.8f, 1.2f, 0.3f, 0.6f, 1}, 0.9f), 1.2f, 1e-6);
}

// A 1200 kg box on four wheels over a static box floor, in a Bullet world of its own, with the
// solver run from the pre-tick callback and a ray every sub-step.
struct RawCar {
  // Order matters here: the world is built from pointers to the members above it, so they must be
  // constructed before it and destroyed after it.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver constraint_solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &constraint_solver, &configuration};
  btBoxShape floor_shape{btVector3(200, 0.5f, 200)};
  btRigidBody floor{0, nullptr, &floor_shape};
  btBoxShape body_shape{btVector3(0.9f, 0.3f, 2.0f)};
  std::unique_ptr<btRigidBody> body;
  std::vector<WheelModel> wheels{4};
  // Points into `wheels`, which therefore must not be resized once the constructor has run.
  std::vector<WheelModel*> models;

  RawCar() {
    world.setGravity(btVector3(0, -9.81f, 0));
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(&floor);
    btVector3 inertia;
    body_shape.calculateLocalInertia(1200, inertia);
    body = std::make_unique<btRigidBody>(1200, nullptr, &body_shape, inertia);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.8f, 0)));
    // Bullet would otherwise put the resting car to sleep, and writing a wheel's torque field
    // would not wake it.
    body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());
    const btVector3 mounts[] = {{-0.8f, -0.3f, 1.4f}, {0.8f, -0.3f, 1.4f}, {-0.8f, -0.3f, -1.4f}, {0.8f, -0.3f, -1.4f}};
    for (int i = 0; i < 4; ++i) {
      wheels[i].hard_point = mounts[i];
      wheels[i].radius = 0.35f;
      models.push_back(&wheels[i]);
    }
    // The final `true` asks for the call before each sub-step, so the wheels act on the body
    // before Bullet solves and integrates it. `this` becomes the world's user info, so a RawCar
    // must stay at one address.
    world.setInternalTickCallback(&RawCar::pre_tick, this, true);
  }
  // The bodies are declared after the world and so die before it; they have to leave it first, or
  // its destructor would reach dead objects.
  ~RawCar() {
    world.removeRigidBody(body.get());
    world.removeRigidBody(&floor);
  }

  static void pre_tick(btDynamicsWorld* world, float h) {
    auto& car = *static_cast<RawCar*>(world->getWorldUserInfo());
    engine::solve_wheels(*car.body, car.models, h, [&](const btVector3& from, const btVector3& to, engine::GroundContact& contact) {
      // The mounts lie on the box's bottom face, so without this filter a ray could report the
      // car's own body as ground.
      struct SkipBody : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* own;
        SkipBody(const btVector3& a, const btVector3& b, const btCollisionObject* o) : ClosestRayResultCallback(a, b), own(o) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
          return proxy->m_clientObject != own && ClosestRayResultCallback::needsCollision(proxy);
        }
      } ray(from, to, car.body.get());
      ray.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      car.world.rayTest(from, to, ray);
      if (!ray.hasHit()) return false;
      contact.point = ray.m_hitPointWorld;
      contact.normal = ray.m_hitNormalWorld.normalized();
      // The hit fraction runs from 0 to 1 along the ray; a 0.6 m ray hit at 0.5 gives 0.3 m.
      contact.distance = (to - from).length() * ray.m_closestHitFraction;
      return true;
    });
  }

  // Two seconds make 100 frames of 0.02 s; with 4 sub-steps each tick is 5 ms. `substeps` must not
  // exceed 16, the cap passed to Bullet, which drops the time beyond it.
  void run(float seconds, int substeps) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / 0.02f)); i < n; ++i)
      world.stepSimulation(0.02f, 16, 0.02f / static_cast<float>(substeps));
  }
  btVector3 position() const { return body->getCenterOfMassPosition(); }
};

// Each sub-step count gets a new car that settles for 2 s, drives on its rear wheels for 3 s and
// brakes for 4 s. The run with 4 sub-steps is the reference for the others.
TEST(PhysicsWheelSolver, SimilarResultWithTwoFourAndEightSubsteps) {
  struct Outcome {
    float rest_height, speed, distance, stop_distance;
  };
  std::vector<Outcome> outcomes;
  for (int substeps : {2, 4, 8}) {
    SCOPED_TRACE(substeps);
    RawCar car;
    car.run(2, substeps);
    Outcome o{};
    o.rest_height = car.position().y();
    for (int i : {2, 3}) car.wheels[i].motor_torque = 400;
    car.run(3, substeps);
    o.speed = car.body->getLinearVelocity().z();
    o.distance = car.position().z();
    for (WheelModel& w : car.wheels) {
      w.motor_torque = 0;
      w.brake_torque = 2000;
    }
    car.run(4, substeps);
    o.stop_distance = car.position().z() - o.distance;
    EXPECT_LT(car.body->getLinearVelocity().length(), 0.01f);
    outcomes.push_back(o);
  }
  const Outcome& reference = outcomes[1];
  // Cars that never moved would agree with each other too, so the reference must really have
  // driven. Ideally 2 · 400 / 0.35 = 2286 N on 1200 kg gives about 5.7 m/s after 3 s.
  EXPECT_GT(reference.speed, 4);
  for (const Outcome& o : outcomes) {
    EXPECT_NEAR(o.rest_height, reference.rest_height, 0.005f);
    EXPECT_NEAR(o.speed, reference.speed, 0.02f * reference.speed);
    EXPECT_NEAR(o.distance, reference.distance, 0.03f * reference.distance);
    EXPECT_NEAR(o.stop_distance, reference.stop_distance, 0.05f * reference.stop_distance);
  }
}

}  // namespace
