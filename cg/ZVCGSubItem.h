#pragma once
// ZVCGSubItem: the base of every CG layer (text, clock, timer, ticker, picture,
// image sequence, GIF, live channel). It holds what all kinds share -- geometry
// on the page canvas, visibility, transparency, angle, name and index, the
// layer's own picture, its animations with their on-screen panels, and the item
// window that shows it on the editing canvas -- and reads and writes the layer
// JSON envelope:
//
//   { "BaseSet":     { Layer_Name, Layer_Index, type, z, x, y, width, height,
//                      hide (true = drawn), Transparency, Angle },
//     "AdvancedSet": the kind's own settings (ToAdvancedJson),
//     "CartoonArray": [ one animation object per animation, in play order ] }
//
// All numbers are JSON numbers. Reading is lenient and never fails: a missing
// or mistyped member gives 0, "" or false; x, y and type accept only whole
// numbers. Reading appends the animations, then lets the kind read its settings,
// then reads BaseSet, so the geometry in BaseSet wins over whatever the kind set.
// Layer_Index is not read here: the page decides the index it constructs with.
//
// Kind codes: 1 picture, 2 text, 3 image sequence, 4 live channel, 5 countdown,
// 6 clock, 7 GIF, 8 data ticker.
//
// Setters marked "marks" call ZVCGGlobalSetting::SetFileChanged(true) when the
// value really changes (a NaN counts as a change).
//
// Threads and locks:
// - m_lock (QReadWriteLock, not recursive) guards position, size, transparency,
//   angle, the picture and the kinds' own settings; getters take it for reading,
//   setters for writing. FromLayerJson holds it for writing across
//   FromAdvancedJson and ToLayerJson for reading across ToAdvancedJson, so the
//   kinds' JSON code must not take it again.
// - Kind code, index, name, the shown and selected flags, the animation list,
//   the panel tree and the window pointer are used by the thread that owns the
//   page (the CG thread while the page is built, the GUI thread afterwards) and
//   are not locked.
// - GetFrameAt / GetPlainFrame run on the thread that renders the page; with a
//   window attached they read the window's picture through its own mutex.
#include "cg/ZVCGLayerPicture.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QReadWriteLock>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <memory>

class QWidget;
class ZVCartoon;
class ZVTreeWidget;
class ZvCGCartoonPanels;
class ZvCGLayerView;

class ZVCGSubItem : public QObject {
    Q_OBJECT
public:
    explicit ZVCGSubItem(int layerIndex, QObject* parent = nullptr);
    ~ZVCGSubItem() override;

    // The kind's own settings object (AdvancedSet); called under the item lock.
    virtual QJsonObject ToAdvancedJson() = 0;
    virtual void FromAdvancedJson(const QJsonObject& json) = 0;
    // Switches animation previews: index -1 sets every animation to `on`; any
    // other index sets that animation to `on` and every other one off.
    virtual void PreviewCartoon(bool on, int cartoonIndex);
    // Starts or stops the kind's own motion (timers, sequences).
    virtual void SetPlaying(bool playing) = 0;
    // A copy of the layer's picture, taken under the read lock.
    virtual QImage GetImage();

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetLayerIndex() const { return m_layerIndex; }
    QString GetLayerName() const { return m_name; }
    void SetLayerName(const QString& name);
    bool IsShown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }
    bool IsSelected() const { return m_selected; }
    // Stores the flag and tells the attached item window.
    void SetSelected(bool selected);

    QPoint GetPos();
    void SetPos(const QPoint& pos);      // marks
    float GetWidth();
    float GetHeight();
    void SetWidth(float width);          // marks
    void SetHeight(float height);        // marks
    QSizeF GetSize();
    void SetSize(const QSizeF& size);    // marks once when either changed
    double GetTransparency();
    void SetTransparency(double transparency);
    double GetAngle();
    void SetAngle(double angle);
    double GetZ();

    ZvCGLayerView* GetView() const { return m_window; }
    // The attached view's window; null without one.
    QWidget* GetWindow() const;
    ZVTreeWidget* GetCartoonTree() const;

    QList<ZVCartoon*> GetCartoons() const { return m_cartoons; }
    ZVCartoon* GetCurrentCartoon() const { return m_currentCartoon; }
    // -1 gives the current animation; null when no animation has the index.
    ZVCartoon* FindCartoon(int index) const;
    // A new animation with the next free index; with a window attached it also
    // gets its panel rows and becomes current. Marks.
    ZVCartoon* AddCartoon();
    // A new animation with this index (-1: the next free one); no panel rows.
    // Marks.
    ZVCartoon* AddCartoonWithIndex(int index);
    void SelectCartoon(int index);
    // Hand the value to that animation's settings panel, which shows and
    // stores it; nothing without a panel.
    void SetCartoonDelayTime(float seconds, int index);
    void SetCartoonDuration(float seconds, int index);
    // Cuts the animation's settings panel off for good; nothing without a panel.
    void DetachCartoonPanel(ZVCartoon* cartoon);

    // Resets the cached play length and starts or stops the kind's motion.
    void StartPlay(bool playing);
    // The layer as it shows `ms` after its page started playing.
    ZVCGLayerPicture GetFrameAt(qint64 ms);
    // The layer in its present state, without animation.
    ZVCGLayerPicture GetPlainFrame();
    // The previewed animation that plays at `ms` and the time inside it
    // (`localMs`), or null when none plays (the plain frame is shown).
    ZVCartoon* CartoonAt(qint64 ms, qint64* localMs);
    // Play length in ms of the previewed animations; 0 when one runs without end.
    int TotalCartoonTime();

    // Attaches the layer's item window (may be null) and builds the animation
    // panel tree; nothing when one is attached already.
    void AttachWindow(ZvCGLayerView* window);
    void DetachWindow();

    QJsonObject ToLayerJson();
    void FromLayerJson(const QJsonObject& json);

    // Strict whole-number reading of a JSON value: a fraction, a string or any
    // other type gives 0.
    static int JsonWholeNumber(const QJsonValue& value);

signals:
    void signalSelectCartoonC2W(int iLayerIndex, int iCartoonIndex);

public slots:
    // Redraws the kind's picture from its settings.
    virtual void UpdateImage() = 0;
    void TitleToggled(int iCartoonIdex, bool checked);
    void slotShowOrHideWindow(bool bShow);
    void slotPreviewNoticeUnder(int iCartoonIndex);

protected:
    static void MarkFileChanged();
    // The cartoon's span in ms as the play layout counts it.
    static int CartoonSpanMs(const ZVCartoon* cartoon);

    QImage m_image;
    int m_type = 0;
    double m_transparency = 0.0;
    QPoint m_pos;
    mutable QReadWriteLock m_lock;
    float m_width = 0.0f;
    float m_height = 0.0f;

private:
    void AddCartoonRows(ZVCartoon* cartoon);
    void RemoveCartoonRows(ZVCartoon* cartoon);

    bool m_shown = true;
    QString m_name;
    double m_z = 0.0;
    double m_angle = 0.0;
    int m_layerIndex;
    bool m_selected = false;
    int m_highestCartoonIndex = 0;
    QList<ZVCartoon*> m_cartoons;
    ZvCGLayerView* m_window = nullptr;
    std::atomic<int> m_totalCartoonMs{-1};
    std::unique_ptr<ZvCGCartoonPanels> m_panels;
    ZVCartoon* m_currentCartoon = nullptr;
    bool m_windowAttached = false;
};
