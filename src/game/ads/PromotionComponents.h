#pragma once

namespace game {

/// Registers the cross-promotion fetcher and its icon slots with the scene loader.
void RegisterPromotionComponents();

}  // namespace game
