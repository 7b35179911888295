// Resource and control identifiers. Shared by the resource script and the C++ code, so it
// holds only #define lines.
#pragma once

#define IDR_MANIFEST 1

#define IDD_ABOUT 100
#define IDD_MAIN 102
#define IDD_MESSAGE 132
#define IDD_PIN 133
#define IDD_WAIT 134
#define IDD_CHANGE_PIN 135
#define IDD_TOKEN_INFO 136

#define IDI_APP 128
#define IDI_WIPE_WARNING 129
#define IDB_HEADER 131

#define IDC_HEADER 1000
#define IDC_EXIT 1001
#define IDC_PROGRESS 1002
#define IDC_LOG 1003
#define IDC_REPAIR 1004
#define IDC_INITIALIZE 1005
#define IDC_ABOUT_NAME 1006
#define IDC_ABOUT_VERSION 1007
#define IDC_ABOUT_NOTICE 1008
#define IDC_WARNING_ICON 1009
#define IDC_WARNING_TEXT 1010
#define IDC_NEW_PIN_LABEL 1011
#define IDC_CONFIRM_PIN_LABEL 1012
#define IDC_NEW_PIN 1013
#define IDC_CONFIRM_PIN 1014
// The wait window's one text shares its number with the PIN confirmation field; the two
// never live in the same dialog.
#define IDC_WAIT_TEXT 1014
#define IDC_CURRENT_PIN_LABEL 1015
#define IDC_CURRENT_PIN 1016
#define IDC_TOKEN_TEXT 1017
#define IDC_CERTIFICATES 1018

#define IDM_ABOUTBOX 16
#define IDM_TOKEN_INFO 32
#define IDM_CHANGE_PIN 48
#define IDT_STATUS_CHECK 1025
