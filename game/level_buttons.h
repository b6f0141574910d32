#pragma once
// One component per level, LevelA to LevelZ, whose Levelload loads that level's scene. Build index
// 17 belongs to no level: O loads 16 and P loads 18.
#include "engine/core/component.h"

// X(class, build index) for every level, in order.
#define LEVEL_BUTTONS(X)                                                                              \
  X(LevelA, 2) X(LevelB, 3) X(LevelC, 4) X(LevelD, 5) X(LevelE, 6) X(LevelF, 7) X(LevelG, 8)          \
  X(LevelH, 9) X(LevelI, 10) X(LevelJ, 11) X(LevelK, 12) X(LevelL, 13) X(LevelM, 14) X(LevelN, 15)     \
  X(LevelO, 16) X(LevelP, 18) X(LevelQ, 19) X(LevelR, 20) X(LevelS, 21) X(LevelT, 22) X(LevelU, 23)    \
  X(LevelV, 24) X(LevelW, 25) X(LevelX, 26) X(LevelY, 27) X(LevelZ, 28)

#define DECLARE_LEVEL_BUTTON(Level, build_index)   \
  class Level : public engine::Component {         \
   public:                                         \
    COMPONENT(Level)                               \
    static constexpr int scene = build_index;      \
    void Levelload();                              \
    METHODS(Levelload)                             \
  };

LEVEL_BUTTONS(DECLARE_LEVEL_BUTTON)

#undef DECLARE_LEVEL_BUTTON
