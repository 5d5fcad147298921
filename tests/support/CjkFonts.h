#pragma once
// Maps the Windows font names the console's texts ask for ("宋体", "微软雅黑",
// ...) to the installed Noto CJK families, so text in tests renders real glyphs
// with stable metrics. Needs a QGuiApplication; calling it again is harmless.
namespace zvtest {

void InstallCjkFontSubstitutions();

} // namespace zvtest
