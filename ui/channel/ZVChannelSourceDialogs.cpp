// The source menu's opening entries. Each runs its dialog and opens what the operator chose;
// until the dialogs exist the entries do nothing.
#include "ui/channel/ZVChannel.h"

void ZVChannel::SlotsOpenDevice() {}

void ZVChannel::SlotsOpenVideoFile() {}

void ZVChannel::SlotsOpenImageFile() {}

void ZVChannel::SlotsOpenURL() {}

void ZVChannel::SlotsInputSourceConfig() {}
