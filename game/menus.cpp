/*
 * Menu buttons that hand their work to the world: scene changes and quitting are requests, and
 * links are looked up in the settings. Scene 0 is the menu and scene 1 the level selection.
 */
#include "game/menus.h"

#include "engine/core/external_link.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/settings.h"

REGISTER_COMPONENT(menubuttons);
REGISTER_COMPONENT(freeroam);
REGISTER_COMPONENT(Privacypolicybus);

void menubuttons::levels() { world().request_load(1); }
void menubuttons::menuload() { world().request_load(0); }
void menubuttons::getout() { world().request_quit(); }

// Scene 2 is the one LevelA also loads.
void freeroam::GameOver() { world().request_load(2); }

namespace {
// The address is read from the settings at each press, so only the key is fixed here.
void open_link_setting(std::string_view key) {
  engine::open_external_link(engine::world().service<engine::Settings>().text(key));
}
}  // namespace

void Privacypolicybus::privacypolicy() { open_link_setting("links/privacy_policy"); }
void Privacypolicybus::Games() { open_link_setting("links/maker_games"); }
void Privacypolicybus::Quillorun() { open_link_setting("links/other_game"); }
void Privacypolicybus::Youtubee() { open_link_setting("links/video_channel"); }
