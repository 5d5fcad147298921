#pragma once
// What every window of the console needs before the first one is built: the compiled-in images
// registered, the Windows font names of the forms mapped to the installed families, Qt's own
// Chinese translation (qtbase_zh_CN from Qt's translations folder) for Qt's dialogs, and the CG
// engine's windows (canvas, item windows, animation panels, splash) registered with it. The
// program entry calls Install() right after creating the application; the test programs and the
// screenshot tool call the same function, so they see what the operator sees.
//
// GUI thread, after the QApplication exists; calling it again does nothing more.
class ZvUiEnvironment
{
public:
    static void Install();
};
