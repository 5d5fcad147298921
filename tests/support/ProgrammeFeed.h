#pragma once
// Plays programme into whatever the programme source "player-0" delivers to, as the programme bus
// would: 25 pictures a second (BGRA, a moving grey, or one grey `level` when given) and a
// 1 kHz tone (48 kHz stereo), at about real time. Qt events are delivered between pictures.
// The feed takes the place of the programme mixer "PGM-0", which makes a picture every tick
// (black without a source): the mixer is unlinked from player-0 for good, so the pictures fed
// are the only ones, in this call and the next. Calls that follow each other closely continue one
// time line (pictures 40 ms apart, the sound unbroken).
//
//   zvtest::FeedProgramme(2.0);                  // two seconds, 1280 x 720
//
// Main thread. Fails the current test when there is no "player-0".
namespace zvtest {

void FeedProgramme(double seconds, int width = 1280, int height = 720, int level = -1);

// Unlinks the programme mixer from "player-0" without feeding, and waits for the mixer's pictures
// still queued in the player to leave it: called before an output starts, so that no picture of
// the mixer's reaches it ahead of the first picture fed (FeedProgramme does it too, but only when
// it runs).
void TakeProgrammeFeed();

} // namespace zvtest
