#pragma once

// Command and control ids. A button, a menu-bar item and a tray-menu item that share an
// id run the same command.
namespace Id {
// main window, dialog template 102
constexpr int CheckMail = 1006;
constexpr int ResetCounter = 1007;
constexpr int ResetAll = 1008;
constexpr int UnreadCount = 1010;
constexpr int TotalCount = 1011;
constexpr int DeletedCount = 1012;
constexpr int ConfigCombo = 1048;
constexpr int Quit = 2;
constexpr int Help = 57670;

// menu 135 and tray menu 139
constexpr int Options = 32774;
constexpr int About = 32775;
constexpr int TrayOpen = 32777;
constexpr int TrayOptions = 32779;
constexpr int TrayAbout = 32782;
constexpr int TrayCheckMail = 32783;
constexpr int Exit = 32784;
constexpr int TrayResetCounter = 32786;
constexpr int RunMailClient = 32787;
constexpr int TrayResetAll = 32788;
constexpr int TrayMuteHour = 32790;
constexpr int TrayMuteTomorrow = 32791;
constexpr int TrayUnmute = 32792;

// the tray icon
constexpr int TrayIcon = 1025;
} // namespace Id

// The main window's timers.
namespace TimerId {
constexpr int Poll = 1;
constexpr int Flash = 3;
} // namespace TimerId
