/*
 * Gives a layout test its expected values as plain data, one row per layout, so that the form can
 * be compared with them without its design file being read. A caller takes the table by reference
 * from FormLayouts(), finds the live layout by the row's name, and checks its numbers and then its
 * items against the row. Nesting is written by name alone: a layout listed as an item has a row of
 * its own further down, where its own contents stand. The table is constant and keeps no state
 * between callers.
 */
#pragma once
// The main window form's layouts as the design lays them out: each layout's spacing, margins
// (left, top, right, bottom; -1 = the style's own) and its items in order, widgets and layouts by
// object name and spacers as "~". Kept apart from the tests that walk it.
#include <vector>

// Rows are filled by position, so the order of these fields is part of the table's format.
// Exchanging two of the int fields would still compile and would silently give every row another
// meaning.
struct FormLayoutFacts
{
    // Object name of the layout, the key by which a row is matched to the form. No two rows share
    // a name.
    const char* name;
    // Gap between neighbouring items. Every row states a number here; the -1 for the style's own
    // value is used only among the margins.
    int spacing;
    // In Qt's order for contents margins. The row {"verticalLayout_13", 18, 12, 20, 12, -1, ...}
    // therefore means spacing 18, left 12, top 20, right 12 and the style's margin at the bottom.
    int left, top, right, bottom;
    // Names are parted by single spaces and their order is the layout's order: "~
    // horizontalLayout_16 ~" is three items, a spacer, a layout and a spacer. An empty string
    // means a layout without items, not one left unchecked.
    const char* items;
};

// Inline, so that the header can be included in several sources of one program and they still
// share one table.
inline const std::vector<FormLayoutFacts>& FormLayouts()
{
    // Built on the first call and kept until the program ends. A list too long for one line is
    // split into adjacent literals, which the compiler joins without a separator, so the space at
    // the end of the first piece must stay: without it "horizontalLayout_36" and
    // "horizontalLayout_37" would become one name.
    static const std::vector<FormLayoutFacts> layouts = {
        {"verticalLayout_22", 6, 0, 0, 0, 0, "verticalLayout_21"},
        {"verticalLayout_21", 2, 0, 0, 0, 0, "widget horizontalLayout_7"},
        {"horizontalLayout_39", 6, 0, 0, 0, 0,
         "horizontalLayout_30 horizontalLayout_33 line horizontalLayout_34 horizontalLayout_35 horizontalLayout_36 "
         "horizontalLayout_37 line_2 horizontalLayout_38"},
        {"horizontalLayout_30", 6, 0, 0, 0, 0, "logoPushButton ~"},
        {"horizontalLayout_33", 0, 0, 0, 0, 0, "filePushButton toolPushButton helpPushButton"},
        {"horizontalLayout_34", 6, 0, 0, 0, 0, "m_pbProject liveTimeLabel"},
        {"horizontalLayout_35", 6, 0, 0, 0, 0, "~ horizontalLayout_16 ~"},
        {"horizontalLayout_16", 0, 0, 0, 0, 0, "label_10 m_pbNotifyMsg"},
        {"horizontalLayout_36", 6, 0, 0, 0, 0, "horizontalLayout_29 ~"},
        {"horizontalLayout_29", 10, 0, 0, 0, 0, "horizontalLayout_3 horizontalLayout_24 horizontalLayout_27 horizontalLayout_28"},
        {"horizontalLayout_3", 2, 0, 0, 0, 0, "cpuLabel cpuUtilizationRateLabel"},
        {"horizontalLayout_24", 2, 0, 0, 0, 0, "label_3 m_labMemInfo"},
        {"horizontalLayout_27", 2, 0, 0, 0, 0, "uploadLabel uploadRateLabel"},
        {"horizontalLayout_28", 2, 0, 0, 0, 0, "downloadLabel m_labSpace"},
        {"horizontalLayout_37", 0, 0, 0, 0, 0, "m_pbLoginEx m_LoginButton"},
        {"horizontalLayout_38", 6, 0, 0, 0, 0, "setPushButton1 hidePushButton closePushButton"},
        {"horizontalLayout_7", 2, 0, 0, 0, 0, "verticalLayout_3 verticalLayout_5"},
        {"verticalLayout_3", 2, 0, 0, 0, 0, "widget_9 channelWidget PIPWidget widget_16"},
        {"verticalLayout_2", 6, 0, 0, 0, 0, "horizontalLayout_6"},
        {"horizontalLayout_6", 2, 0, 0, 0, 0, "widget_2 widget_3"},
        {"verticalLayout_20", 6, 2, 4, 2, 4, "verticalLayout_19"},
        {"verticalLayout_19", 0, 0, 0, 0, 0, "widget_22 ~ horizontalLayout_5 ~"},
        {"horizontalLayout_2", 6, 6, 0, 4, 0,
         "label_12 m_pbSliderShow m_PGMAudioButton m_pbHDMI m_pbGraphicsCardShow m_pbMultiShow PGMSetPushButton"},
        {"horizontalLayout_5", 0, 0, 0, 0, 0, "PGMLeftVerticalSlider m_pPGM PGMRightVerticalSlider"},
        {"verticalLayout_29", 6, 2, 4, 1, 4, "verticalLayout_4"},  // 1 on the right: fits 1920 pixels
        {"verticalLayout_4", 0, 0, 0, 0, 0, "widget_20 ~ horizontalLayout ~"},
        {"verticalLayout", 6, 0, 0, 0, 0, "PVMLabel"},
        {"horizontalLayout", 0, 0, 0, 0, 0, "PVMLeftVerticalSlider m_pPVM PVMRightVerticalSlider"},
        {"horizontalLayout_13", 6, 11, 11, 11, 11, "displayOutputGroupBox ~ delayOutputGroupBox"},
        {"verticalLayout_6", 6, 30, -1, 30, -1, "horizontalLayout_8 horizontalLayout_15 horizontalLayout_41"},
        {"horizontalLayout_8", 0, 0, 0, 0, 0,
         "label m_pStartLiveButton liveActivityMsgPushButton m_pSettingLiveEncoderButton selectLiveComboBox"},
        {"horizontalLayout_15", 0, 0, 0, 0, 0,
         "label_2 m_pStartRecordingPushButton m_recordingMsgPushButton m_pSettingRecordingButton m_recordingTimeLabel"},
        {"horizontalLayout_41", 0, 0, 0, 0, 0,
         "label_4 m_pStartAudioRecordingPushButton m_selectAudioRecordPushButton m_pSettingAudioRecordingButton "
         "m_audiorecordingTimeLabel"},
        {"verticalLayout_7", 6, 30, -1, 20, -1, "horizontalLayout_32 horizontalLayout_9 horizontalLayout_11"},
        {"horizontalLayout_32", 0, 0, 0, 0, 0, "horizontalLayout_12 horizontalLayout_31"},
        {"horizontalLayout_12", 0, 0, 0, 0, 0, "label_5 delayTypeLabel"},
        {"horizontalLayout_31", 0, 0, 0, 0, 0, "label_6 delayTimeLabel"},
        {"horizontalLayout_9", 6, 0, 0, 0, 0, "saftyChannelLabel saftyChannelComboBox ~ outputDelayDlgOpenPushButton"},
        {"horizontalLayout_11", 6, 0, 0, 0, 0,
         "m_pDelayButton m_pSafeChannelButton m_bStopDelayButton ~ outputDelaySetPushButton"},
        {"verticalLayout_5", 2, 0, 0, 0, 0, "widget17 widget18 widget_5 widget_19"},
        {"verticalLayout_9", 0, 0, 0, 0, 0, "tabWidget1"},
        {"verticalLayout_14", 6, 0, 0, 0, 0, "widget_4"},
        {"verticalLayout_13", 18, 12, 20, 12, -1, "liveListTabTableWidget horizontalLayout_23"},
        {"horizontalLayout_23", 6, 0, 0, 0, 0,
         "createNewLivePushButton refreshPushButton ~ m_userDefineFlowConfigPushButton"},
        {"verticalLayout_28", 0, 0, 0, 0, 0, "m_pWidgetColorKey"},
        {"verticalLayout_17", 6, 0, 0, 0, 0, "widget_8"},
        {"verticalLayout_27", 6, 0, 0, 0, 0, "scrollArea_2"},
        {"verticalLayout_15", 0, 0, 0, 0, 0, "widget6 stackedWidget"},
        {"horizontalLayout_26", 6, 0, 0, 4, 2, "horizontalLayout_25 ~ horizontalLayout_22"},
        {"horizontalLayout_25", 0, 0, 0, 0, 0,
         "connectPushButton DDR2PushButton cgPushButton cornerMarkPushButton subtitlePushButton clockPushButton"},
        {"horizontalLayout_22", 6, 0, 0, 0, 0, "m_pDispatchMsgButton connectHandupPushButton connectSetPushButton"},
        {"verticalLayout_18", 6, 0, 0, 0, 0, ""},
        {"verticalLayout_23", 6, 0, 0, 0, 0, ""},
        {"verticalLayout_16", 6, 0, 0, 0, 0, ""},
        {"horizontalLayout_14", 6, 0, 0, 4, 0, "pushButton_16 ~ effectsPushButton"},
        {"verticalLayout_11", 6, 11, 11, 11, 11, "horizontalLayout_21"},
        {"horizontalLayout_21", 6, 0, 0, 0, 0, "verticalLayout_12 line_3 verticalLayout_10"},
        {"verticalLayout_12", 6, 0, 0, 0, 0, "widget_6 widget_7"},
        {"verticalLayout_25", 6, 0, -1, 0, -1, "PGMHorizontalLayout"},
        {"PGMHorizontalLayout", 6, -1, -1, 6, -1, "label_1"},
        {"verticalLayout_26", 6, 0, -1, 0, -1, "PVMHorizontalLayout"},
        {"PVMHorizontalLayout", 6, -1, -1, 6, -1, "label_17"},
        {"verticalLayout_10", 6, 0, 0, 0, 0, "horizontalLayout_18"},
        {"horizontalLayout_18", 6, 0, 0, 0, 0, "horizontalLayout_20 verticalLayout_8"},
        {"horizontalLayout_20", 6, 0, 0, 0, 0, "~ switchVerticalSlider ~"},
        {"verticalLayout_8", 6, 0, 0, 0, 0, "horizontalLayout_17 horizontalLayout_19"},
        {"horizontalLayout_17", 0, 0, 0, 0, 0, "PGMpushButton PVMpushButton FTBpushButton"},
        {"horizontalLayout_19", 6, 0, 0, 0, 0, "~ timeLabel m_lineAutoCutTime label_9 ~"},
    };
    // The reference stays valid after the return because the vector is static; callers need no
    // copy.
    return layouts;
}
