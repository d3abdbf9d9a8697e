// Resource ids of farpad.exe: every dialog, control, picture, string and menu command, named once.
#pragma once

// About box and its hyperlinks.
#define IDD_ABOUTBOX 100
#define IDC_EMAIL_LINK 1029
#define IDC_HOMEPAGE_LINK 1030

// Mini-player.
#define IDD_MINIPLAYER 102
#define IDC_PREV 1000
#define IDC_PLAY 1001
#define IDC_PAUSE 1002
#define IDC_STOP 1003
#define IDC_NEXT 1004
#define IDC_RWD 1006
#define IDC_FWD 1007
#define IDC_STATUS 1008
#define IDC_TIME 1011
#define IDC_BACKGROUND 1019
#define IDC_VOLUP 1022
#define IDC_VOLDOWN 1023
#define IDC_FILE 1027

// Mini-player's system-menu entries and their texts.
#define IDM_ABOUTBOX 16
#define IDM_PREFERENCES 32
#define IDS_ABOUTBOX 101
#define IDS_PREFERENCES 102

// Pictures: the panel behind the mini-player, the program icon.
#define IDB_BACKGROUND 147
#define IDI_FARPAD 158

// Playlist file picker.
#define IDD_FILEPICKER 160
#define IDC_ENTRY 1016
#define IDC_CLEAR_PLAYLIST 1028
#define IDC_FILE_LIST 1031
#define IDC_CHANGE_DIR 1032

// Preferences: the Network and Mouse pages.
#define IDD_PAGE_NETWORK 166
#define IDC_HOST 1016
#define IDC_PORT 1017
#define IDD_PAGE_MOUSE 167
#define IDC_WHEEL_DISABLED 1013
#define IDC_WHEEL_SEEK 1014
#define IDC_WHEEL_VOLUME 1015

// Hyperlink control: its cursor, context menu, properties sheet and page.
#define IDS_HLINK_PROPERTIES 105
#define IDD_HLINK_PAGE 168
#define IDC_LINK_TEXT 1005
#define IDC_URL_LABEL 1006
#define IDC_LINK_URL 1030
#define IDC_HAND_CURSOR 169
#define IDM_HLINK 170
#define IDI_HLINK_PAGE 171
#define IDM_HLINK_COPY 32771
#define IDM_HLINK_PROPERTIES 32773
#define IDM_HLINK_FAVORITES 32774
#define IDM_HLINK_DESKTOP 32775
#define IDM_HLINK_OPEN 32776

#define IDC_STATIC (-1)
