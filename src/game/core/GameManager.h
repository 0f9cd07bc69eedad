#pragma once

namespace game {

/// The runtime game-state record: one per launch (created on the first use of Instance, kept
/// across every scene change, gone with the engine). Components read and write its fields
/// directly; the per-level flags are cleared each time the gameplay scene is created
/// (ResetVariables), the rest keep their values for the launch.
struct GameManager {
  /// The record, created with the values below on the first call.
  static GameManager& Instance();

  bool gameover = false;  ///< the level has ended as failed, or a capture that fails it began
  bool timeover = false;  ///< the level's time ran out (nothing sets it)
  bool win = false;       ///< the level has been won
  bool b_ExitDialogEnable = false;
  bool Fade = false;       ///< a fade that ends while set schedules a fade back 1.5 s later
  float timeCounter = 60;  ///< seconds left on the level clock, one budget for the launch
  bool tag = false;
  bool onetime = true;
  int CountForRateUs = 0;  ///< wins counted toward the rate-us prompt (at 3, back to 0)
  bool isVibrate = true;   ///< haptics are requested only while set
  bool isSound = true;     ///< clicks and effects play, the listener is un-paused, only while set
  bool isMusic = true;     ///< music plays at volume 1 while set, 0 otherwise
  bool MobileController = false;     ///< the player reads the on-screen input kit
  bool isPlayerDetect = false;       ///< a sight ray has met the player or the kid
  bool isPlayerEscaped = false;      ///< the player entered the last level's escape zone
  bool isWindowRaycaster = false;    ///< the player's aim meets the window that opens
  bool isPlayShockingSound = false;  ///< the shock of the level-4 door played in this run
};

}  // namespace game
