#pragma once
// Overlay records of a project: the text style of an overlay (ZvSubtitleConfig), one corner logo
// (ZvSubscriptInfo) and the project's Surface section that holds two styles and four logos.
//
// Value types; copying and assignment copy every field. Thread safety: none by themselves; the
// overlay pages copy them in and out of the project model under its project mutex.

#include <QString>

#include <array>

struct ZvSubtitleConfig {
    QString Name = "Arial";             // font family
    bool Bold = true;
    bool Italic = false;
    int Size = 22;                      // point size
    QString Alignment = "bottom_left";  // place key, e.g. "bottom_left", "top_center"
    QString Color = "#ffffff";          // #rrggbb
    double MoveDuration = 100.5;
    double FadeDuration = 0.0;
    bool LoopStatus = true;
    QString Direction = "left";         // set by the CG pages; not stored in the project file
    int MoveSpeed = 10;                 // travel time of the moving subtitle, whole seconds

    QString GetFontName() const { return Name; }
    void SetFontName(const QString& v) { Name = v; }
    bool GetBold() const { return Bold; }
    void SetBold(bool v) { Bold = v; }
    bool GetItalic() const { return Italic; }
    void SetItalic(bool v) { Italic = v; }
    int GetSize() const { return Size; }
    void SetSize(int v) { Size = v; }
    QString GetAlignment() const { return Alignment; }
    void SetAlignment(const QString& v) { Alignment = v; }
    QString GetColor() const { return Color; }
    void SetColor(const QString& v) { Color = v; }
    double GetMoveDuration() const { return MoveDuration; }
    void SetMoveDuration(double v) { MoveDuration = v; }
    double GetFadeDuration() const { return FadeDuration; }
    void SetFadeDuration(double v) { FadeDuration = v; }
    bool GetLoopStatus() const { return LoopStatus; }
    void SetLoopStatus(bool v) { LoopStatus = v; }
    QString GetDirection() const { return Direction; }
    void SetDirection(const QString& v) { Direction = v; }
    int GetMoveSpeed() const { return MoveSpeed; }
    void SetMoveSpeed(int v) { MoveSpeed = v; }
};

struct ZvSubscriptInfo {
    QString Path;           // picture file of the corner logo
    bool DrawToPgm = false;
    bool DrawToPvm = false;

    QString GetPath() const { return Path; }
    void SetPath(const QString& v) { Path = v; }
    bool GetDrawToPgm() const { return DrawToPgm; }
    void SetDrawToPgm(bool v) { DrawToPgm = v; }
    bool GetDrawToPvm() const { return DrawToPvm; }
    void SetDrawToPvm(bool v) { DrawToPvm = v; }
};

// Element Function/Surface. Of ClockSubtitle only the font fields are stored in the project file.
struct ZvSurfaceConfig {
    static constexpr int kSubscriptCount = 4;

    ZvSubtitleConfig Subtitle;
    ZvSubtitleConfig ClockSubtitle;
    std::array<ZvSubscriptInfo, kSubscriptCount> Subscript;

    ZvSubtitleConfig GetSubtitle() const { return Subtitle; }
    void SetSubtitle(const ZvSubtitleConfig& v) { Subtitle = v; }
    ZvSubtitleConfig GetClockSubtitle() const { return ClockSubtitle; }
    void SetClockSubtitle(const ZvSubtitleConfig& v) { ClockSubtitle = v; }
    ZvSubscriptInfo GetSubscript(int i) const { return Subscript.at(i); }
    void SetSubscript(int i, const ZvSubscriptInfo& v) { Subscript.at(i) = v; }
};
