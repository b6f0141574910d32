#pragma once
// The content's settings.json: values of the build such as advert unit ids, link addresses and
// the local advert provider's behaviour. Read on first use from the Resources content folder and
// again when that folder changes. A key is a path of member names: "ads/start_button_unit_id".
#include "engine/core/service.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Settings : public Service {
 public:
  using Service::Service;

  // The value at the key; the fallback, with one warning per key, when it is missing or of
  // another kind.
  std::string text(std::string_view key, std::string_view fallback = {});
  double number(std::string_view key, double fallback);
  bool flag(std::string_view key, bool fallback);

 private:
  using Value = std::variant<bool, double, std::string>;
  template <class T>
  const T* find(std::string_view key, std::string_view kind);
  void warn_once(std::string_view key, std::string_view problem);
  void load();

  std::string loaded_from_;
  bool loaded_ = false;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> warned_;
};

// The current world's settings text: for designer fields whose construction default is a value
// of the build.
std::string setting_text(std::string_view key);

}  // namespace engine
