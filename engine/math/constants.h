#pragma once
// Numeric constants shared by every part of the game and the kit.

namespace engine {

// Metres per second to the kit's speed units (traffic car, bikes, kit car). Never 3.6.
inline constexpr float speed_factor = 3.6128316f;
inline constexpr float pi = 3.1415927f;
inline constexpr float largest_float = 3.4028235e38f;  // == std::numeric_limits<float>::max()
inline constexpr float deg2rad = 0.017453292f;         // pi·2/360
// Written as the literal: 360/(pi·2) in float rounds to 57.295776.
inline constexpr float rad2deg = 57.29578f;

}  // namespace engine
