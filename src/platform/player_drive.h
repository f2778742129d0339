// Drive C: for a run when KORVAL_DRIVE_C names none. A build keeps its drive folder beside the
// executable and plays from it. An installed program finds the drive folder installed with it
// (read-only, shared by every player) and plays from a drive folder of the player's own in the
// data folder, laid out from the installed one on the first start, so that each player edits
// their own object list and KORVAL.INI:
//
//   build       <executable's folder>/drive
//   installed   <executable's folder>/../share/games/duplora/drive (games and bin alike)
//   player      $XDG_DATA_HOME/duplora/drive, else ~/.local/share/duplora/drive
#pragma once

#include <map>
#include <string>

namespace platform {

// Lays out the player's drive `own` from `installed`: each folder directly in `installed` is
// made in `own`, each file in those folders or at the top is copied (the object list,
// KORVAL.INI: the player's to edit), and each deeper folder is a link to the installed one
// (sounds and voices, which follow the program's upgrades). Whatever `own` already holds is
// kept, so the player's changes stay and what a newer program adds is added. False when any
// of it could not be made.
bool LayOutPlayerDrive(const std::string& installed, const std::string& own);

// The drive C: of a program in `executable_folder` for a player whose data folder is
// `data_folder` (may be empty): the build's drive, else the player's own (laid out here),
// else the installed one itself when the player's cannot be made (no home folder, a full
// disk): the game only reads its drive. Without any drive, where the build's would be.
std::string DriveCFor(const std::string& executable_folder, const std::string& data_folder);

// DriveCFor the running executable and the player's data folder.
std::string DefaultDriveC();

// The drive map of a run: KORVAL_DRIVE_C and the other letters from the environment, and
// DefaultDriveC for C: when KORVAL_DRIVE_C names none (only then is the player's laid out).
std::map<char, std::string> RunDrives();

}  // namespace platform
