// vis_boomvis.dll's resource numbers.
#pragma once

// Bitmap numbers: 101, 104 to 107 and 121 are the pictures the test loads and measures.
#define IDB_DIGITAL_PANEL 101
#define IDB_LAMP_GREEN 104
#define IDB_LAMP_RED 105
#define IDB_LAMP_YELLOW 106
#define IDB_LAMP_UNLIT 107
#define IDB_ANALOG_PANEL 109
#define IDB_WOOFER_BOX 118
#define IDB_STRIP 121
#define IDM_SPEAKER 124
#define IDB_GLOW_LEFT 127
#define IDB_GLOW_RIGHT 128

#define IDM_EXIT_PLUGIN 40002
#define IDM_PROPERTIES 40003
#define IDM_ABOUT 40004
