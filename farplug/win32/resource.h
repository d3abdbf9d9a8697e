// Resource ids of gen_farplug.dll.
#pragma once

#define IDD_CONFIG 101
#define IDC_APPLY 3
#define IDC_ENABLED 1000
#define IDC_PORT 1003
#define IDC_STATIC (-1)
