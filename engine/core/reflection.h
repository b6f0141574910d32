#pragma once
// Field and method reflection. A component lists its designer fields once with FIELDS(...) and its
// button- and invoke-callable methods once with METHODS(...); loading, saving, cloning and the
// scene-file schema all walk those lists through a FieldVisitor.
#include "engine/core/for_each_macro.h"
#include "engine/core/ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class SceneObject;
class Component;
class Transform;
class FieldVisitor;
class Routine;

// Type-erased view of one Ref<T> field.
class RefSlot {
 public:
  virtual ~RefSlot() = default;
  virtual std::string_view target_type() const = 0;
  // True for references to components (or subclasses), false for objects and transforms.
  virtual bool targets_component() const = 0;
  virtual SceneObject* object() const = 0;       // object of the current target, or null
  virtual Component* component() const = 0;      // current target if it is a component
  virtual bool assign_object(SceneObject* target) = 0;  // objects and transforms
  virtual bool assign_component(Component* target) = 0;  // false when the type does not match
  virtual void clear() = 0;
};

// Type-erased view of a list field; elements are visited one at a time.
class ListSlot {
 public:
  virtual ~ListSlot() = default;
  virtual std::size_t size() const = 0;
  virtual void resize(std::size_t n) = 0;
  virtual void visit_element(std::size_t i, FieldVisitor& visitor) = 0;
};

// Type-erased view of a nested record (a struct with RECORD_FIELDS).
class RecordSlot {
 public:
  virtual ~RecordSlot() = default;
  virtual void visit(FieldVisitor& visitor) = 0;
};

template <class E>
struct EnumNames {
  static constexpr std::span<const std::string_view> names{};
};

// Declares the names of an enumeration's values for scene files: ENUM_NAMES(Mode, "a", "b").
#define ENUM_NAMES(Enum, ...)                                                          \
  template <>                                                                          \
  struct engine::EnumNames<Enum> {                                                     \
    static constexpr std::string_view list[] = {__VA_ARGS__};                          \
    static constexpr std::span<const std::string_view> names{list};                    \
  }

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void field(const char* name, bool& value) = 0;
  virtual void field(const char* name, int& value) = 0;
  virtual void field(const char* name, float& value) = 0;
  virtual void field(const char* name, std::string& value) = 0;
  virtual void field(const char* name, glm::vec2& value) = 0;
  virtual void field(const char* name, glm::vec3& value) = 0;
  virtual void field(const char* name, glm::vec4& value) = 0;
  virtual void field(const char* name, glm::quat& value) = 0;
  virtual void enumeration(const char* name, int& value, std::span<const std::string_view> names) = 0;
  virtual void reference(const char* name, RefSlot& slot) = 0;
  virtual void list(const char* name, ListSlot& slot) = 0;
  virtual void record(const char* name, RecordSlot& slot) = 0;

  template <class T>
  void operator()(const char* name, T& value);
};

namespace detail {

template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {};

template <class T>
struct is_list : std::false_type {};
template <class T>
struct is_list<std::vector<T>> : std::true_type {};
template <class T>
struct is_list<List<T>> : std::true_type {};

template <class T>
concept has_reflect = requires(T& t, FieldVisitor& v) { t.reflect(v); };

template <class T>
class RefSlotOf final : public RefSlot {
 public:
  explicit RefSlotOf(Ref<T>& ref) : ref_(ref) {}
  std::string_view target_type() const override { return type_name_of<T>(); }
  bool targets_component() const override { return std::is_base_of_v<Component, T>; }
  SceneObject* object() const override;
  Component* component() const override;
  bool assign_object(SceneObject* target) override;
  bool assign_component(Component* target) override;
  void clear() override { ref_.reset(); }

 private:
  Ref<T>& ref_;
};

template <class L>
class ListSlotOf final : public ListSlot {
 public:
  explicit ListSlotOf(L& list) : list_(list) {}
  std::size_t size() const override { return list_.size(); }
  void resize(std::size_t n) override { list_.resize(n); }
  void visit_element(std::size_t i, FieldVisitor& visitor) override {
    visitor("", static_cast<std::vector<typename L::value_type>&>(list_)[i]);
  }

 private:
  L& list_;
};

template <class R>
class RecordSlotOf final : public RecordSlot {
 public:
  explicit RecordSlotOf(R& record) : record_(record) {}
  void visit(FieldVisitor& visitor) override { record_.reflect(visitor); }

 private:
  R& record_;
};

}  // namespace detail

template <class T>
void FieldVisitor::operator()(const char* name, T& value) {
  if constexpr (std::is_enum_v<T>) {
    int as_int = static_cast<int>(value);
    enumeration(name, as_int, EnumNames<T>::names);
    value = static_cast<T>(as_int);
  } else if constexpr (detail::is_ref<T>::value) {
    detail::RefSlotOf<typename T::element_type> slot(value);
    reference(name, slot);
  } else if constexpr (detail::is_list<T>::value) {
    detail::ListSlotOf<T> slot(value);
    list(name, slot);
  } else if constexpr (detail::has_reflect<T>) {
    detail::RecordSlotOf<T> slot(value);
    record(name, slot);
  } else {
    field(name, value);
  }
}

#define ENGINE_VISIT_FIELD(f) visitor(#f, f);

// Inside a component class: the designer fields, in declaration order.
#define FIELDS(...)                                             \
  void reflect(::engine::FieldVisitor& visitor) override {      \
    ENGINE_FOR_EACH(ENGINE_VISIT_FIELD, __VA_ARGS__)            \
  }

// Inside a plain record (a nested group of settings).
#define RECORD_FIELDS(...)                                      \
  void reflect(::engine::FieldVisitor& visitor) {               \
    ENGINE_FOR_EACH(ENGINE_VISIT_FIELD, __VA_ARGS__)            \
  }

// One entry of a component's method table: a parameterless method, or a routine taking nothing or
// one float, callable by name from buttons, delayed calls and start_routine.
struct MethodEntry {
  std::string name;
  std::function<void(Component&)> call;                  // plain methods
  std::function<Routine(Component&, float)> routine;     // routines (argument ignored if none)
};

class MethodTable {
 public:
  MethodTable(std::initializer_list<MethodEntry> entries) : entries_(entries) {}
  const MethodEntry* find(std::string_view name) const {
    for (const MethodEntry& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }
  const std::vector<MethodEntry>& entries() const { return entries_; }

 private:
  std::vector<MethodEntry> entries_;
};

namespace detail {
template <class Self, class R, class... A>
MethodEntry bind_method(std::string name, R (Self::*method)(A...)) {
  MethodEntry entry{std::move(name), {}, {}};
  if constexpr (std::is_same_v<R, void> && sizeof...(A) == 0) {
    entry.call = [method](Component& c) { (static_cast<Self&>(c).*method)(); };
  } else if constexpr (std::is_same_v<R, Routine> && sizeof...(A) == 0) {
    entry.routine = [method](Component& c, float) { return (static_cast<Self&>(c).*method)(); };
  } else if constexpr (std::is_same_v<R, Routine> && sizeof...(A) == 1) {
    entry.routine = [method](Component& c, float arg) { return (static_cast<Self&>(c).*method)(arg); };
  } else {
    static_assert(sizeof(R) == 0, "callable methods take nothing (or one float for a routine)");
  }
  return entry;
}
}  // namespace detail

#define ENGINE_METHOD_ENTRY(m) ::engine::detail::bind_method<Self>(#m, &Self::m),

// Inside a component class: the methods that buttons, delayed calls and routines reach by name.
#define METHODS(...)                                                       \
  const ::engine::MethodTable* methods() const override {                  \
    static const ::engine::MethodTable table{ENGINE_FOR_EACH(ENGINE_METHOD_ENTRY, __VA_ARGS__)}; \
    return &table;                                                         \
  }

}  // namespace engine
