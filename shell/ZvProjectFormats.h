#pragma once
// The picture sizes and frame rates offered by the two project dialogs (the chooser and the
// new-project dialog): the combo entries, and the sizes by entry (not read from the texts).
//
// GUI thread only (plain data).
#include <QSize>
#include <QString>
#include <QStringList>

namespace ZvProjectFormats {

// Entry 0 is the prompt; entries 1..12 are the sizes below. `recommendedGap` is the space text
// before "推荐" (the chooser writes one space, the new-project dialog two).
QStringList ResolutionEntries(const QString& recommendedGap);
// Size of resolution entry `index` (1..12); an invalid size for any other index.
QSize ResolutionSize(int index);
// Entry 0 the prompt, entry 1 "25（推荐）", then the plain numbers.
QStringList FrameRateEntries();
// Frame rate of entry `index` with text `text`: -1 for the prompt, 25 for entry 1, else the
// number of the text.
int FrameRateOf(int index, const QString& text);
// The project folder offered by default: "project" in the program's folder.
QString DefaultProjectFolder();
// folder + "/" + name + ".xml".
QString ProjectPath(const QString& folder, const QString& name);

} // namespace ZvProjectFormats
