#pragma once
// Where delayed live keeps the programme while it holds it back: in memory or in files on disk.
// The delayed-live settings page sends it with its delay time and folder; the main window keeps
// -1 until the page has sent any.
enum DelaySaveType : int {
    kDelaySaveMemory = 0,
    kDelaySaveDisk = 1,
};
