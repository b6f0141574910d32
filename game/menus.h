#pragma once
// The buttons of the main menu: to the level selection and back, quitting, the first level
// directly, and the four outside links, whose addresses are values of the build (settings).
#include "engine/core/component.h"

class menubuttons : public engine::Component {
 public:
  COMPONENT(menubuttons)
  void levels();
  void menuload();
  void getout();
  METHODS(levels, menuload, getout)
};

class freeroam : public engine::Component {
 public:
  COMPONENT(freeroam)
  void GameOver();
  METHODS(GameOver)
};

class Privacypolicybus : public engine::Component {
 public:
  COMPONENT(Privacypolicybus)
  void privacypolicy();
  void Games();
  void Quillorun();
  void Youtubee();
  METHODS(privacypolicy, Games, Quillorun, Youtubee)
};
