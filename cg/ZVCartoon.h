#pragma once
// ZVCartoon: one animation of a CG layer: its timing (duration, delay, repeat
// count), its type (still, fly in or out, fade in or out, or 113: a custom
// effect) and its effect arguments, and its own JSON object, one element of the
// layer's "CartoonArray". Every number of that object is written as a string
// ('g', 6 for the times) and read back from a number or a string alike.
//
//   cartoonindex  index within the layer (read by the layer, not here)
//   duration      seconds          delaytime  seconds
//   repeat        count, 0 = without end
//   effecttype    0, 101..110 or 113
//   effectargs    the stored effect arguments (object)
//   preview       takes part in playing      isdetach  settings panel cut off
//
// The layer owns its animations, plays those whose preview flag is on one after
// the other (GetTotalTime lays them out) and hands each the time since its own
// start (ApplyToPicture). While a settings panel is attached it answers
// signalGetReady, emitted before the arguments are read (ToJson, switching
// preview on), by bringing the type up to date.
//
// Effect segments: BuildSegments turns the effective arguments into one variety
// per effect kind (move, alpha, rotation, morph), each a list of segments that
// run one after the other; ApplyToPicture applies, per variety, the segment that
// is due. Segment durations count in whole seconds of the animation's duration;
// times past the duration wrap with a period of duration x 1000 + 1 ms. Until
// segments exist the animation leaves the picture unchanged.
//
// The built-in types make their own arguments from the layer's rectangle
// (BuildPresetEffect): fly in and out are one straight move of the layer's
// centre from or to just beyond a canvas edge, fades are one reflecting alpha
// segment. A custom effect (113) stores its move positions as offsets from the
// layer's centre.
//
// Threads: no lock of its own. JSON and settings are used on the thread that
// owns the page (the CG thread while a page is built, the GUI thread while it is
// edited); ApplyToPicture runs on the thread that renders the page, and nobody
// may change the arguments or rebuild segments meanwhile.
#include "cg/ZVCGLayerPicture.h"

#include <QJsonObject>
#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class CGEffectBase;
class QTreeWidgetItem;
class ZVCartoonSetWidget;

class ZVCartoon : public QObject {
    Q_OBJECT
public:
    // The segments of one effect kind and how far the animation has got in them.
    struct stEffectVariety {
        stEffectVariety() = default;
        ~stEffectVariety();
        stEffectVariety(const stEffectVariety&) = delete;
        stEffectVariety& operator=(const stEffectVariety&) = delete;

        std::vector<CGEffectBase*> segments; // owned
        int index = 0;                       // the segment due
        int consumed = 0;                    // ms of the segments already passed
    };

    explicit ZVCartoon(int index);
    ~ZVCartoon() override;

    // Reads one animation object; marks the CG file changed when the duration,
    // delay or repeat count read differs from the current one.
    void FromJson(const QJsonObject& json);
    // Emits signalGetReady, then writes the animation object.
    QJsonObject ToJson();

    int GetIndex() const { return m_index; }
    float GetDuration() const { return m_duration; }
    float GetDelayTime() const { return m_delayTime; }
    int GetRepeat() const { return int(m_repeat); }
    int GetEffectType() const { return m_effectType; }
    bool IsDetach() const { return m_detach; }
    bool IsPreview() const { return m_preview; }
    // "name" of the stored arguments; empty when absent.
    QString GetName() const;
    QJsonObject GetEffectArgs() const { return m_effectArgs; }
    QJsonObject GetStoredArgs() const { return m_storedArgs; }

    // Each marks the CG file changed and stores the value when it differs.
    void SetDuration(float seconds);
    void SetDelayTime(float seconds);
    void SetRepeat(int repeat);
    void SetEffectType(int type) { m_effectType = type; }
    void SetDetach(bool detach) { m_detach = detach; }
    // The stored arguments become `args`, the type 113; the effective arguments
    // stay until the motion is built again.
    void SetCustomEffect(const QJsonObject& args);
    // Effective and stored arguments both become `args`.
    void SetEffectArgs(const QJsonObject& args);

    // Seconds the animation plays: repeat x duration + delay; 0 (without end)
    // when the repeat count is 0.
    float GetTotalTime() const;

    // Derives the effective arguments from the effect type for a layer standing
    // at `layerRect` on the canvas.
    void BuildPresetEffect(const QRectF& layerRect);
    // A copy of `args` whose "move" positions are moved by `centre`.
    static QJsonObject OffsetMoveArgs(const QJsonObject& args, const QPointF& centre);
    // Builds the effect segments from the effective arguments.
    void BuildSegments();
    const std::vector<std::shared_ptr<stEffectVariety>>& GetVarieties() const { return m_varieties; }
    // The picture as the animation shows it `ms` after its own start.
    ZVCGLayerPicture ApplyToPicture(ZVCGLayerPicture picture, int ms);

    // The settings panel and tree row the layer made for this animation while an
    // item window is attached; null otherwise. Not owned.
    ZVCartoonSetWidget* GetSetWidget() const { return m_setWidget; }
    void SetSetWidget(ZVCartoonSetWidget* widget) { m_setWidget = widget; }
    QTreeWidgetItem* GetTreeItem() const { return m_treeItem; }
    void SetTreeItem(QTreeWidgetItem* item) { m_treeItem = item; }

signals:
    void signalGetReady();

public slots:
    // Stores the preview flag; switching on brings the arguments up to date
    // (signalGetReady) and builds the segments.
    void slotParentPreView(bool on);

private:
    ZVCartoonSetWidget* m_setWidget = nullptr;
    QTreeWidgetItem* m_treeItem = nullptr;
    bool m_detach = false;
    bool m_preview = false;
    int m_index;
    float m_duration = 3.0f;
    float m_delayTime = 0.0f;
    float m_repeat = 1.0f;
    int m_effectType = 113;
    std::vector<std::shared_ptr<stEffectVariety>> m_varieties;
    QJsonObject m_effectArgs;
    QJsonObject m_storedArgs;
};
