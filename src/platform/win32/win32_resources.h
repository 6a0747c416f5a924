// Identifiers of the driver's resources (padlink.rc) and of its dialog's controls.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_PADLINK_DIALOG 102
#define IDR_MAINFRAME 128

// The About item appended to the system menu.
#define IDM_ABOUTBOX 0x0010

// The hidden status controls of the main dialog.
#define IDC_LED_A 1004
#define IDC_LED_B 1005
#define IDC_TEST_RUNHOLD 1006
#define IDC_TEST_DOWNLOAD 1007
#define IDC_GAUGE_A 1008
#define IDC_BIT_2 1011
#define IDC_BIT_1 1012
#define IDC_BIT_3 1013
#define IDC_BIT_0 1014
#define IDC_PORT1_BIT_3 1016
#define IDC_PORT1_BIT_2 1018
#define IDC_PORT1_BIT_1 1019
#define IDC_PORT1_BIT_0 1020
#define IDC_GAUGE_B 1021

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
