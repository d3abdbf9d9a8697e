// The main window's child controls and their tooltips, as tables.
#include "tandemix/win32/FormMain.h"

#include <commctrl.h>

#include <iterator>

#include "tandemix/win32/resource.h"

// Each label right before its control: a label's mnemonic moves the focus to the next control.
// The splitter's class is its own (Splitter); its row here only gives its place in the order.
TMain::Table<TMain::ControlSpec> TMain::Controls() {
  // Built once and kept for the life of the program. Each row's member pointer names the TMain
  // field that receives the created handle, so the table alone decides creation order and where
  // each handle is stored. Positions and sizes are not part of a row. The port edit starts with
  // the text 4096, and its up-down control comes right after it in the order.
  static const ControlSpec kControls[] = {
    {"STATIC", "", SS_ETCHEDHORZ, 0, IDC_BEVEL1, &TMain::bevel1_},
    {"STATIC", "&Host:", SS_LEFT, 0, IDC_LABEL1, &TMain::label1_},
    {"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, IDC_HOSTEDIT, &TMain::hostEdit_},
    {"STATIC", "P&ort:", SS_LEFT, 0, IDC_LABEL2, &TMain::label2_},
    {"EDIT", "4096", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, IDC_PORTEDIT, &TMain::portEdit_},
    {UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS, 0, IDC_PORTUD,
     &TMain::portUD_},
    {"BUTTON", "C&onnect", WS_TABSTOP | BS_PUSHBUTTON, 0, IDC_CONNECTBTN, &TMain::connectBtn_},
    {WC_LISTVIEWA, "", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     WS_EX_CLIENTEDGE, IDC_CLIENTLIST, &TMain::clientList_},
    {"STATIC", "&Volume", SS_LEFT, 0, IDC_LABEL3, &TMain::label3_},
    {TRACKBAR_CLASSA, "", WS_TABSTOP | TBS_VERT | TBS_BOTH | TBS_AUTOTICKS, 0, IDC_VOLUMETRACKER,
     &TMain::volumeTracker_},
    {"STATIC", "&Balance", SS_LEFT, 0, IDC_LABEL4, &TMain::label4_},
    {TRACKBAR_CLASSA, "", WS_TABSTOP | TBS_VERT | TBS_BOTH | TBS_AUTOTICKS, 0, IDC_BALANCETRACKER,
     &TMain::balanceTracker_},
    {nullptr, "", 0, 0, IDC_DIVIDER, &TMain::controlsDivider_},
    {"BUTTON", "S&elect Music...", WS_TABSTOP, 0, IDC_SELECTBTN, &TMain::selectBtn_},
    {"BUTTON", "S&ync", WS_TABSTOP, 0, IDC_SYNCBTN, &TMain::syncBtn_},
    {"BUTTON", "&Play", WS_TABSTOP, 0, IDC_PLAYPAUSEBTN, &TMain::playPauseBtn_},
    {"BUTTON", "&Stop", WS_TABSTOP, 0, IDC_STOPBTN, &TMain::stopBtn_},
    {"EDIT", "", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
     WS_EX_CLIENTEDGE, IDC_CHAT, &TMain::chat_},
    {"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, IDC_MESSAGETEXT, &TMain::messageText_},
    {"BUTTON", "&Message", WS_TABSTOP, 0, IDC_MESSAGEBTN, &TMain::messageBtn_},
    {STATUSCLASSNAMEA, "", SBARS_SIZEGRIP, 0, IDC_STATUSBAR, &TMain::statusBar_},
  };
  // Points into the static array, so the returned table stays valid after the call.
  return {kControls, std::size(kControls)};
}

// Tooltips cover only the controls listed here; any control without a row gets none. A row needs
// the control's member to hold a handle by the time its hint is added.
TMain::Table<TMain::HintSpec> TMain::Hints() {
  static const HintSpec kHints[] = {
    {&TMain::hostEdit_, "Host"},         {&TMain::portEdit_, "Port"},
    {&TMain::connectBtn_, "Connect"},    {&TMain::clientList_, "Clients"},
    {&TMain::volumeTracker_, "Volume"},  {&TMain::balanceTracker_, "Balance"},
    {&TMain::chat_, "Chat"},             {&TMain::messageText_, "Message"},
    {&TMain::messageBtn_, "Send Message"}, {&TMain::playPauseBtn_, "Play"},
  };
  return {kHints, std::size(kHints)};
}
