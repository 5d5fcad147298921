#pragma once
// Sending a local overlay record (clock, corner logo) to the programme and preview buses, shared by
// the clock page and the corner logo panels. GUI thread.
#include "core/events/InputEvents.h"

// Marks `info` for the programme (true) or preview bus, shown or taken off, and announces it.
void SendLocalOverlay(InputEvents::CLoaclCGInfo& info, bool programme, bool show);
// Shows `info` on each bus whose box is ticked.
void ShowLocalOverlayOn(InputEvents::CLoaclCGInfo& info, bool programme, bool preview);
