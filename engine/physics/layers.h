#pragma once
// Layer masks of the physics queries. A mask has bit n set for every layer n (0–31) it sees.
namespace engine {

// Layer 2 holds what ray casts skip unless they ask for it.
inline constexpr int ignore_raycast_layer = 2;
inline constexpr unsigned default_raycast_mask = ~(1u << ignore_raycast_layer);
inline constexpr unsigned all_layers = ~0u;

inline constexpr bool mask_has_layer(unsigned mask, int layer) { return (mask >> (layer & 31)) & 1u; }

}  // namespace engine
