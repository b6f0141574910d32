#pragma once
// Checked weak handles. Every scene object and component owns a Lifetime token; a Ref keeps the
// token, not the object, so it can tell "destroyed" safely. Dereferencing an empty or destroyed
// Ref throws NullReference, which the dispatcher turns into one logged error per callback.
#include "engine/core/type_name.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

struct Lifetime {
  bool alive = true;
};

// Base of everything a Ref can point at.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { life_->alive = false; }

  const std::shared_ptr<Lifetime>& lifetime() const { return life_; }
  bool alive() const { return life_->alive; }

 protected:
  void end_lifetime() { life_->alive = false; }

 private:
  std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
};

// An empty or destroyed reference was used; `what` names the referenced type.
class NullReference : public std::runtime_error {
 public:
  explicit NullReference(const std::string& what) : std::runtime_error(what) {}
};

// A checked list was read outside its bounds.
class IndexOutOfRange : public std::runtime_error {
 public:
  explicit IndexOutOfRange(const std::string& what) : std::runtime_error(what) {}
};

template <class T>
class Ref {
 public:
  using element_type = T;

  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = target->lifetime();
  }
  Ref(T& target) : Ref(&target) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.raw()), life_(other.token()) {}

  explicit operator bool() const { return ptr_ && life_->alive; }
  T* get() const { return *this ? ptr_ : nullptr; }
  T& operator*() const { return checked(); }
  T* operator->() const { return &checked(); }

  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  // Destroyed references compare equal to empty ones.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
  }
  bool operator==(std::nullptr_t) const { return !*this; }
  bool operator==(const T* other) const { return get() == other; }

  // The stored pointer even when destroyed; for the engine's bookkeeping only.
  T* raw() const { return ptr_; }
  const std::shared_ptr<Lifetime>& token() const { return life_; }

 private:
  T& checked() const {
    if (!*this) throw NullReference(type_name_of<T>());
    return *ptr_;
  }

  T* ptr_ = nullptr;
  std::shared_ptr<Lifetime> life_;
};

// A vector whose at() fails with IndexOutOfRange, the engine's checked list access.
template <class T>
class List : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  T& at(std::size_t i) { return std::vector<T>::operator[](check(i)); }
  const T& at(std::size_t i) const { return std::vector<T>::operator[](check(i)); }
  T& operator[](std::size_t i) { return at(i); }
  const T& operator[](std::size_t i) const { return at(i); }

 private:
  std::size_t check(std::size_t i) const {
    if (i >= this->size())
      throw IndexOutOfRange("index " + std::to_string(i) + " of a list of " +
                            std::to_string(this->size()));
    return i;
  }
};

}  // namespace engine
