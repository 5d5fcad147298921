#pragma once
// The console's images (":/ZVCorvanta/Resources/...", ":/ZVLive_Studio/Resources/...") are
// compiled into this folder's static library. A static library's resources register only when
// the program asks for them, so Init() must run once before the first image is loaded;
// ZvUiEnvironment::Install does it. The images are drawn by tools/assets (scripts/make-assets).
//
// GUI thread; calling it again does nothing more.
class ZvResources
{
public:
    static void Init();
};
