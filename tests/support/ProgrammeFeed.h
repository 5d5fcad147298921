#pragma once
// Plays programme into whatever the programme source "player-0" delivers to, at about real time,
// as the programme bus would: BGRA pictures at 25 a second (a moving grey, or one grey `level`
// when it is 0..255) and a 1 kHz stereo tone at 48 kHz. Main thread; lets Qt run between pictures.
//
//   zvtest::FeedProgramme(3.0);                 // three seconds of 1280 x 720
namespace zvtest {

void FeedProgramme(double seconds, int width = 1280, int height = 720, int level = -1);

} // namespace zvtest
