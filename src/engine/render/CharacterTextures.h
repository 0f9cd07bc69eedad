#pragma once

namespace engine {

class AssetRegistry;

/// The characters' textures, made in code and registered by name:
///   "ClownFacePaint": a head wrapped in cracked, grimy white greasepaint: black sockets with
///     running streaks, brows slanted down to the nose, and a red grin from cheek to cheek full
///     of yellowed, pointed teeth. Made for the sphere's wrap with the face at u = 0.5 (a
///     material offset of 0.5 puts it on the sphere's front, +z), the eyes just above v = 0.5.
///   "ClownRags": a filthy, faded harlequin cloth with stains, dried blood and torn holes.
/// Deterministic; part of RegisterProceduralTextures.
void RegisterCharacterTextures(AssetRegistry& registry);

}  // namespace engine
