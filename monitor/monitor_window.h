// The main window's client, class "Orvane": the survey timer, the paints,
// the menu's commands and the saved placement.
#pragma once

#include "pmctl.h"

#define MONITOR_CLASS "Orvane"

// The standard frame without an accelerator table.
inline constexpr ULONG monitorFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                                           FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;

enum : ULONG { ID_SURVEYTIMER = 1 };

MRESULT MonitorWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The frame's least size also holds one gauge row of the client's font.
void KeepRoomForAGaugeRow(HWND frame);
