#pragma once
// The small integer kinds that the guest-link widgets hand to the signalling
// client with a request (event-bus signal signalDBRequest). The underlying type is
// fixed so the event bus header can declare the enums without this header.

// What is asked of a guest, or of the interactive server.
enum E_DBLM_REQ_TYPE : int {
    DBLM_REQ_INVITE = 1,        // ask the guest to link
    DBLM_REQ_SWITCH_RTMP = 2,   // switch the return feed the guest hears
    DBLM_REQ_HANGUP = 3,        // hang up the link
    DBLM_REQ_TEXT = 4,          // send the guest a text
    DBLM_REQ_QUERY_APP = 5,     // ask which guests are online
};

// Which return feed a guest hears; any other value counts as none.
enum E_DBLM_RTMP_TYPE : int {
    DBLM_RTMP_NONE = 0,
    DBLM_RTMP_STUDIO = 1,       // studio microphone
    DBLM_RTMP_DIRECTOR = 2,     // director microphone
};
